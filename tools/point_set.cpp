// Random points with distinct coordinates on each axis.
#include "tools/point_set.h"

#include <numeric>
#include <utility>

#include "tools/split_mix.h"

namespace {

// Builds each axis by a Fisher-Yates shuffle of the whole parts followed by random thousandths,
// drawing all of x and then all of y from one stream, so reordering the draws changes the points a
// seed gives.
std::vector<int64_t> distinct_axis(int64_t count, SplitMix& random) {
    std::vector<int64_t> axis(count);
    std::iota(axis.begin(), axis.end(), int64_t{0});
    for (int64_t i = count - 1; i > 0; --i) std::swap(axis[i], axis[random.below(i + 1)]);
    for (auto& value : axis) value = value * 1000 + static_cast<int64_t>(random.below(1000));
    return axis;
}

}  // namespace

PointSet make_points(int64_t count, uint64_t seed) {
    SplitMix random(seed ^ 0x5EEDC00DULL);
    PointSet points;
    points.x = distinct_axis(count, random);
    points.y = distinct_axis(count, random);
    // The largest possible value is (count - 1) * 1000 + 999, just below this.
    points.extent = count * 1000;
    return points;
}
