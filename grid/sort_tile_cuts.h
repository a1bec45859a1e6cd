// The Sort-Tile-Recursive cut values of a sorted sample, computed without any exchange.
#pragma once

#include <cstddef>
#include <vector>

#include "grid/str_worker.h"

// The values at the last position of every complete group of ceil(n / parts) consecutive
// values of `sorted`; an incomplete last group gives none.
std::vector<double> group_cuts(const std::vector<double>& sorted, int parts);

// Cut values of a sample sorted by x: nx slabs of equal sample count, each cut at its own sorted
// y values into ny cells. A slab without samples gets an empty list; ysplit always has nx lists.
void sort_tile_cuts(const std::vector<STRWorker::point>& by_x, int nx, int ny, std::vector<double>& xsplit,
                    std::vector<std::vector<double>>& ysplit);

// The cut values that sort_tile_cuts gives for `sample` once std::sort has ordered it by x. Found
// by selecting the values at the cut positions, without a sort, wherever that gives the same
// values: no NaN and no negative zero among the coordinates, and no x value on both sides of a
// slab edge, where the order std::sort gives equal x values would decide the slabs. Any other
// sample is sorted so. `sample` is left in its order or sorted by x.
void cut_sample(std::vector<STRWorker::point>& sample, int nx, int ny, std::vector<double>& xsplit,
                std::vector<std::vector<double>>& ysplit);
