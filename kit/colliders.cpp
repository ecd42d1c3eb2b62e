/*
 * Keeps growable sets of rectangles, triangles, circles and points, tests a point or a rectangle
 * against them, draws them and fills them from comma-separated text. The per-shape functions are
 * thin wrappers that fix the element type, tag and release hook of the shared array_ops templates,
 * so the four sets behave alike. A query pairs one geometric predicate with first_hit or all_hits,
 * which scan in index order. Loading goes from storage text through a line list to csv_add_line,
 * which picks the set by the number of values on the line.
 */
#include "kit/colliders.h"
#include "kit/colliders_internal.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/storage.h"
#include "engine/string_array.h"

namespace {

constexpr const char* TAG = "COLLIDERS";
constexpr int32_t DEFAULT_CAPACITY = 10;
constexpr int32_t DEFAULT_GROW_BY = 10;
constexpr int32_t CIRCLE_SEGMENTS = 32;
constexpr float PI = 3.1415927f;

// The hook handed over wherever elements leave a set. The four element types consist of floats and
// own nothing, so there is nothing to free for them.
template <typename T>
constexpr auto release = array_ops::release_none<T>;

// All four edges and the corners count as inside; a NaN gives outside.
bool point_in_rect(const SDL_FPoint& p, const SDL_FRect& r) {
    return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

// Rectangles that only touch along an edge or at a corner do not overlap.
bool rect_intersect_rect(const SDL_FRect& a, const SDL_FRect& b) {
    // Each term is one way for the two to be apart. With a at x 0 and 10 wide, b at x 10 gives 10
    // >= 10 and is separate, while b at x 9 overlaps if the y ranges do too. A comparison with NaN
    // is false, so a NaN coordinate can never separate them.
    return !(b.x >= a.x + a.w || a.x >= b.x + b.w || b.y >= a.y + a.h || a.y >= b.y + b.h);
}

// Compares squares, which spares the square root, and counts the rim as inside: for radius 5
// around the origin the point (3, 4) gives 25 <= 25.
bool point_in_circle(const SDL_FPoint& p, const circle& c) {
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    return dx * dx + dy * dy <= c.radius * c.radius;
}

// The limit is inclusive, so a distance of 0 still matches a point at the same place.
bool point_near_point(const SDL_FPoint& p, const SDL_FPoint& q, float distance) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return dx * dx + dy * dy <= distance * distance;
}

// Cross product whose sign tells on which side of the line through u and v the point lies; 0 is on
// the line. For u (0, 0) and v (4, 0), the point (1, 1) gives 4 and (1, -1) gives -4.
float side(const SDL_FPoint& p, const SDL_FPoint& u, const SDL_FPoint& v) {
    return (p.x - v.x) * (u.y - v.y) - (u.x - v.x) * (p.y - v.y);
}

// Inside unless the point lies strictly on both sides of the edges, so edges
// and vertices are inside for either winding.
bool point_in_tri(const SDL_FPoint& p, const tri& t) {
    const float d1 = side(p, t.a, t.b);
    const float d2 = side(p, t.b, t.c);
    const float d3 = side(p, t.c, t.a);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // For the triangle (0, 0), (4, 0), (0, 4) the point (1, 1) gives 4, 8, 4 and is inside; (5, 1)
    // gives a d2 of -8 beside a d1 of 4 and is outside. Reversing the winding flips all three
    // signs, which leaves the result the same.
    return !(negative && positive);
}

// Stops at the lowest index that matches, so where elements overlap the one earlier in the set
// wins. An empty set gives -1.
template <typename Set, typename Hit>
int32_t first_hit(const Set* set, Hit hit) {
    for (int32_t i = 0; i < set->count; i++) {
        if (hit(set->items[i])) return i;
    }
    return -1;
}

// An element that does not fit into `out` is left out; the search goes on.
template <typename Set, typename Hit>
int32_t all_hits(const Set* set, Set* out, Hit hit) {
    // `out` has to be a different set from `set`, because `set` is scanned after `out` has been
    // emptied. Dereferencing items yields a reference type, which is stripped to get the element
    // type for the hook.
    array_ops::reset(out, release<std::remove_reference_t<decltype(*out->items)>>);
    for (int32_t i = 0; i < set->count; i++) {
        if (hit(set->items[i])) array_ops::add(out, set->items[i], TAG);
    }
    return out->count;
}

// The largest shape is a triangle with three x, y pairs. This also bounds the value buffer in
// csv_add_line.
constexpr int32_t CSV_MAX_VALUES = 6;

// Needed because std::from_chars does not skip leading white space itself.
bool csv_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next field of a line: runs of commas are one separator and commas at
// either end are ignored, so a field is never empty; empty when none is left.
std::string_view csv_next_field(std::string_view* rest) {
    const size_t start = rest->find_first_not_of(',');
    if (start == std::string_view::npos) {
        *rest = {};
        return {};
    }
    rest->remove_prefix(start);
    // Without a further comma find gives npos and substr takes all that is left. The comma after
    // the field stays in `rest` for the next call to skip: ",,3,,4," yields "3", then "4", then an
    // empty view.
    const std::string_view field = rest->substr(0, rest->find(','));
    rest->remove_prefix(field.size());
    return field;
}

// A field's leading decimal number after white space (a sign, digits, a point,
// an exponent), anything after it ignored. A field without one reads as 0, and
// so does a number that is not finite as a float (NaN, an infinity, beyond
// the float range): such a shape would overlap everything.
float csv_value(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && csv_blank(field[i])) i++;
    // std::from_chars accepts a minus but no plus, so the plus is stepped over here. A minus right
    // behind it is refused, or "+-5" would be read as -5.
    if (i < field.size() && field[i] == '+') {
        i++;
        if (i < field.size() && field[i] == '-') return 0.0f;
    }
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(field.data() + i, field.data() + field.size(), value, std::chars_format::general);
    // The comparison is negated so that NaN, which fails it, is caught as well. "1e39" fits a
    // double but exceeds FLT_MAX and gives 0. A field of blanks leaves nothing to read and also
    // gives 0, yet it still counts as a value of its line.
    if (read.ec != std::errc{} || !(std::fabs(value) <= FLT_MAX)) return 0.0f;
    return static_cast<float>(value);
}

// One line's shape, by the count of its values; a line with more than six
// values is dropped whole.
void csv_add_line(std::string_view line, float scale, colliders_rects* rects, colliders_tris* tris,
                  colliders_circles* circles, colliders_points* points) {
    float v[CSV_MAX_VALUES] = {};
    int32_t count = 0;
    std::string_view field = csv_next_field(&line);
    while (!field.empty() && count < CSV_MAX_VALUES) {
        // A value that overflows once scaled is no more finite than a NaN field.
        const float scaled = csv_value(field) * scale;
        v[count++] = std::isfinite(scaled) ? scaled : 0.0f;
        field = csv_next_field(&line);
    }
    // A field is left over only when the loop stopped on the count, so this is a seventh value.
    // Trailing commas do no harm: "1,2,3,4,5,6,," ends with an empty field and stays a triangle.
    if (!field.empty()) return;
    // The count alone decides the shape: "10,20,5" at scale 2 becomes a circle at (20, 40) with
    // radius 10, since the radius is scaled like the position.
    switch (count) {
        case 2:
            if (points) {
                const SDL_FPoint point = {v[0], v[1]};
                colliders_points_add(points, &point);
            }
            break;
        case 3:
            if (circles) {
                const circle c = {v[0], v[1], v[2]};
                colliders_circles_add(circles, &c);
            }
            break;
        case 4:
            if (rects) {
                const SDL_FRect rect = {v[0], v[1], v[2], v[3]};
                colliders_rects_add(rects, &rect);
            }
            break;
        case 6:
            if (tris) {
                const tri t = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
                colliders_tris_add(tris, &t);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Rectangles
colliders_rects* colliders_rects_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<colliders_rects>(initial_capacity, grow_by, TAG, "colliders_rects_new");
}
colliders_rects* colliders_new_rects() { return colliders_rects_new(DEFAULT_CAPACITY, DEFAULT_GROW_BY); }
// The element is dereferenced here, so it must not be null. The CSV reader ignores the result, so
// a shape that could not be added does not stop the load.
bool colliders_rects_add(colliders_rects* set, const SDL_FRect* element) {
    return array_ops::add(set, *element, TAG);
}
SDL_FRect colliders_rects_get(const colliders_rects* set, int32_t index) { return array_ops::get(set, index); }
void colliders_rects_remove(colliders_rects* set, int32_t index) {
    array_ops::remove(set, index, release<SDL_FRect>);
}
// Takes no release hook, unlike remove, reset and cleanup, because the element changes sets
// instead of being dropped.
bool colliders_rects_move(colliders_rects* source, int32_t index, colliders_rects* destination) {
    return array_ops::move(source, index, destination, TAG);
}
void colliders_rects_reset(colliders_rects* set) { array_ops::reset(set, release<SDL_FRect>); }
void colliders_rects_cleanup(colliders_rects* set) { array_ops::cleanup(set, release<SDL_FRect>); }

// Triangles
colliders_tris* colliders_tris_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<colliders_tris>(initial_capacity, grow_by, TAG, "colliders_tris_new");
}
colliders_tris* colliders_new_tris() { return colliders_tris_new(DEFAULT_CAPACITY, DEFAULT_GROW_BY); }
bool colliders_tris_add(colliders_tris* set, const tri* element) { return array_ops::add(set, *element, TAG); }
tri colliders_tris_get(const colliders_tris* set, int32_t index) { return array_ops::get(set, index); }
void colliders_tris_remove(colliders_tris* set, int32_t index) { array_ops::remove(set, index, release<tri>); }
bool colliders_tris_move(colliders_tris* source, int32_t index, colliders_tris* destination) {
    return array_ops::move(source, index, destination, TAG);
}
void colliders_tris_reset(colliders_tris* set) { array_ops::reset(set, release<tri>); }
void colliders_tris_cleanup(colliders_tris* set) { array_ops::cleanup(set, release<tri>); }

// Circles
colliders_circles* colliders_circles_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<colliders_circles>(initial_capacity, grow_by, TAG, "colliders_circles_new");
}
colliders_circles* colliders_new_circles() { return colliders_circles_new(DEFAULT_CAPACITY, DEFAULT_GROW_BY); }
bool colliders_circles_add(colliders_circles* set, const circle* element) {
    return array_ops::add(set, *element, TAG);
}
circle colliders_circles_get(const colliders_circles* set, int32_t index) { return array_ops::get(set, index); }
void colliders_circles_remove(colliders_circles* set, int32_t index) {
    array_ops::remove(set, index, release<circle>);
}
bool colliders_circles_move(colliders_circles* source, int32_t index, colliders_circles* destination) {
    return array_ops::move(source, index, destination, TAG);
}
void colliders_circles_reset(colliders_circles* set) { array_ops::reset(set, release<circle>); }
void colliders_circles_cleanup(colliders_circles* set) { array_ops::cleanup(set, release<circle>); }

// Points
colliders_points* colliders_points_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<colliders_points>(initial_capacity, grow_by, TAG, "colliders_points_new");
}
colliders_points* colliders_new_points() { return colliders_points_new(DEFAULT_CAPACITY, DEFAULT_GROW_BY); }
bool colliders_points_add(colliders_points* set, const SDL_FPoint* element) {
    return array_ops::add(set, *element, TAG);
}
SDL_FPoint colliders_points_get(const colliders_points* set, int32_t index) { return array_ops::get(set, index); }
void colliders_points_remove(colliders_points* set, int32_t index) {
    array_ops::remove(set, index, release<SDL_FPoint>);
}
bool colliders_points_move(colliders_points* source, int32_t index, colliders_points* destination) {
    return array_ops::move(source, index, destination, TAG);
}
void colliders_points_reset(colliders_points* set) { array_ops::reset(set, release<SDL_FPoint>); }
void colliders_points_cleanup(colliders_points* set) { array_ops::cleanup(set, release<SDL_FPoint>); }

// Queries
int32_t colliders_point_inside_rect(const SDL_FPoint* point, const colliders_rects* set) {
    // The lambda holds the query point by reference, which is enough because first_hit calls it
    // only before returning. The other queries rely on the same.
    return first_hit(set, [&](const SDL_FRect& r) { return point_in_rect(*point, r); });
}
int32_t colliders_point_inside_rects(const SDL_FPoint* point, const colliders_rects* set,
                                     colliders_rects* out) {
    return all_hits(set, out, [&](const SDL_FRect& r) { return point_in_rect(*point, r); });
}
int32_t colliders_rect_inside_rect(const SDL_FRect* rect, const colliders_rects* set) {
    // A rectangle resting exactly against another is no hit here, while a point on that same edge
    // is one for the point queries.
    return first_hit(set, [&](const SDL_FRect& r) { return rect_intersect_rect(*rect, r); });
}
int32_t colliders_rect_inside_rects(const SDL_FRect* rect, const colliders_rects* set, colliders_rects* out) {
    return all_hits(set, out, [&](const SDL_FRect& r) { return rect_intersect_rect(*rect, r); });
}
int32_t colliders_point_inside_tri(const SDL_FPoint* point, const colliders_tris* set) {
    return first_hit(set, [&](const tri& t) { return point_in_tri(*point, t); });
}
int32_t colliders_point_inside_tris(const SDL_FPoint* point, const colliders_tris* set, colliders_tris* out) {
    return all_hits(set, out, [&](const tri& t) { return point_in_tri(*point, t); });
}
int32_t colliders_point_inside_circle(const SDL_FPoint* point, const colliders_circles* set) {
    return first_hit(set, [&](const circle& c) { return point_in_circle(*point, c); });
}
int32_t colliders_point_inside_circles(const SDL_FPoint* point, const colliders_circles* set,
                                       colliders_circles* out) {
    return all_hits(set, out, [&](const circle& c) { return point_in_circle(*point, c); });
}
int32_t colliders_point_near_point(const SDL_FPoint* point, const colliders_points* set, float distance) {
    // A query point that is itself stored in the set matches its own entry at distance 0.
    return first_hit(set, [&](const SDL_FPoint& q) { return point_near_point(*point, q, distance); });
}
int32_t colliders_point_near_points(const SDL_FPoint* point, const colliders_points* set,
                                    colliders_points* out, float distance) {
    return all_hits(set, out, [&](const SDL_FPoint& q) { return point_near_point(*point, q, distance); });
}

SDL_FPoint colliders_tri_top_point(const tri* triangle) {
    SDL_FPoint top = triangle->a;
    // The strict comparison keeps the earlier vertex on a tie: y values of 5, 2 and 2 return b.
    if (triangle->b.y < top.y) top = triangle->b;
    if (triangle->c.y < top.y) top = triangle->c;
    return top;
}

SDL_FPoint colliders_tri_bottom_point(const tri* triangle) {
    SDL_FPoint bottom = triangle->a;
    if (triangle->b.y > bottom.y) bottom = triangle->b;
    if (triangle->c.y > bottom.y) bottom = triangle->c;
    return bottom;
}

// Debug drawing
void colliders_rects_debug_draw(SDL_Renderer* renderer, const colliders_rects* set) {
    // The colour is renderer state and stays opaque red after the call.
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderRects(renderer, set->items, set->count);
}

void colliders_tris_debug_draw(SDL_Renderer* renderer, const colliders_tris* set) {
    for (int32_t i = 0; i < set->count; i++) {
        const tri& t = set->items[i];
        SDL_RenderLine(renderer, t.a.x, t.a.y, t.b.x, t.b.y);
        SDL_RenderLine(renderer, t.b.x, t.b.y, t.c.x, t.c.y);
        SDL_RenderLine(renderer, t.c.x, t.c.y, t.a.x, t.a.y);
    }
}

void colliders_circles_debug_draw(SDL_Renderer* renderer, const colliders_circles* set) {
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    // One slot more than there are segments, for the point that closes the outline.
    SDL_FPoint outline[CIRCLE_SEGMENTS + 1];
    for (int32_t i = 0; i < set->count; i++) {
        const circle& c = set->items[i];
        for (int32_t k = 0; k < CIRCLE_SEGMENTS; k++) {
            // Each step is a 32nd of a turn, or 11.25 degrees. At k = 8 the angle is a quarter
            // turn and the point lies at y + radius, which is below the centre as y grows
            // downwards.
            const float theta = static_cast<float>(k) * 2.0f * PI / static_cast<float>(CIRCLE_SEGMENTS);
            outline[k] = {c.x + c.radius * SDL_cosf(theta), c.y + c.radius * SDL_sinf(theta)};
        }
        // Copying the first point closes the ring exactly; computing it again at a full turn could
        // miss by a rounding error.
        outline[CIRCLE_SEGMENTS] = outline[0];
        SDL_RenderLines(renderer, outline, CIRCLE_SEGMENTS + 1);
    }
}

void colliders_points_debug_draw(SDL_Renderer* renderer, const colliders_points* set) {
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderPoints(renderer, set->items, set->count);
}

// Collision CSV
bool colliders_load_csv(colliders_rects* rects, colliders_tris* tris, colliders_circles* circles,
                        colliders_points* points, const char* path, float scale) {
    if (rects) colliders_rects_reset(rects);
    if (tris) colliders_tris_reset(tris);
    if (circles) colliders_circles_reset(circles);
    if (points) colliders_points_reset(points);

    char* text = storage_read_game_file(path);
    if (!text) return false;
    const bool parsed = _colliders_parse_csv(text, rects, tris, circles, points, scale);
    // Freed whether or not parsing succeeded. The sets hold converted numbers and no views into
    // the text, so they outlive it.
    SDL_free(text);
    return parsed;
}

bool _colliders_parse_csv(char* text, colliders_rects* rects, colliders_tris* tris, colliders_circles* circles,
                          colliders_points* points, float scale) {
    string_array* lines = string_array_new(10, 10);
    if (!lines) return false;
    storage_parse_lines(text, lines);
    for (int32_t i = 0; i < lines->count; i++) {
        csv_add_line(string_array_get(lines, i), scale, rects, tris, circles, points);
    }
    // The cleanup needs the list itself, so it has to come before the separate SDL_free of the
    // struct.
    string_array_cleanup(lines);
    SDL_free(lines);
    // True means that the lines were gone through, even if none of them gave a shape.
    return true;
}
