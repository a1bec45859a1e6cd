#include "grid/str_vertex.h"

#include "runtime/codec.h"

ibinstream& operator<<(ibinstream& m, const STRVertex& v) {
    m << v.id << v.blk_id << v.nbs << v.nb_info << v.x << v.y << v.line;
    return m;
}

obinstream& operator>>(obinstream& m, STRVertex& v) {
    m >> v.id >> v.blk_id >> v.nbs >> v.nb_info >> v.x >> v.y >> v.line;
    return m;
}
