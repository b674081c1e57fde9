// The recording context's call log.
#include "recordinglog.h"

#include <cstdarg>
#include <cstdio>

namespace oxtest {

namespace {

// Formats into a stack buffer first and allocates an exactly sized string only when the text turns
// out longer.
std::string vformat(const char* format, va_list args) {
    char buffer[512];
    va_list copy;
    // The first vsnprintf uses up the argument list it is given, so it works on a copy and leaves
    // args intact for a second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    // The count n excludes the terminator, so 511 characters still fit here and 512 take the
    // longer route.
    if (size_t(n) < sizeof buffer)
        return std::string(buffer, size_t(n));
    // One extra byte gives vsnprintf room for its terminator; the resize afterwards drops it from
    // the string.
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(n));
    return text;
}

} // namespace

// Destroys the calls, so pointers obtained earlier from first, last, all or record dangle. The
// depth is left alone, because scopes that are still open will decrement it later.
void CallLog::clear() {
    call_list.clear();
    problem_list.clear();
    next_sequence = 0;
}

size_t CallLog::count(std::string_view op) const {
    size_t n = 0;
    for (const Call& c : call_list)
        n += c.op == op;
    return n;
}

size_t CallLog::count(const void* target, std::string_view op) const {
    size_t n = 0;
    for (const Call& c : call_list)
        n += c.target == target && c.op == op;
    return n;
}

const Call* CallLog::first(std::string_view op) const {
    for (const Call& c : call_list)
        if (op.empty() || c.op == op)
            return &c;
    return nullptr;
}

const Call* CallLog::last(std::string_view op) const {
    for (auto it = call_list.rbegin(); it != call_list.rend(); ++it)
        if (op.empty() || it->op == op)
            return &*it;
    return nullptr;
}

// An empty op is no wildcard here, unlike in first and last: it matches only calls whose own name
// is empty.
std::vector<const Call*> CallLog::all(std::string_view op) const {
    std::vector<const Call*> out;
    for (const Call& c : call_list)
        if (c.op == op)
            out.push_back(&c);
    return out;
}

std::vector<std::string> CallLog::ops(const void* target) const {
    std::vector<std::string> out;
    for (const Call& c : call_list)
        if (!target || c.target == target)
            out.push_back(c.op);
    return out;
}

// One greedy pass: a call can satisfy at most one wanted name, so asking for "select" twice needs
// two such calls. With the log a, x, b, the list {a, b} holds and {b, a} does not. An empty list
// holds for any log.
bool CallLog::inOrder(std::initializer_list<std::string_view> wanted) const {
    auto next = wanted.begin();
    for (const Call& c : call_list) {
        if (next == wanted.end())
            break;
        if (c.op == *next)
            ++next;
    }
    return next == wanted.end();
}

std::string CallLog::dump() const {
    std::string out;
    for (const Call& c : call_list) {
        out += std::to_string(c.sequence) + " " + c.object + " " + c.op + "(" + c.args + ")\n";
    }
    // Problems carry no sequence number, so they follow the calls and do not show where between
    // them they arose.
    for (const std::string& p : problem_list)
        out += "problem: " + p + "\n";
    return out;
}

// Does not look at the depth, so misuse found inside a nested operation is kept even though the
// nested call itself is not logged.
void CallLog::noteProblem(const char* format, ...) {
    va_list args;
    va_start(args, format);
    problem_list.push_back(vformat(format, args));
    va_end(args);
}

Call* CallLog::record(const void* target, const std::string& object, const char* op) {
    return append(target, object, op, std::string());
}

Call* CallLog::record(const void* target, const std::string& object, const char* op,
                      const char* format, ...) {
    va_list args;
    va_start(args, format);
    Call* c = recordV(target, object, op, format, args);
    va_end(args);
    return c;
}

Call* CallLog::recordV(const void* target, const std::string& object, const char* op,
                       const char* format, va_list args) {
    // Checked before formatting, so a nested call costs no text building here.
    if (depth != 1)
        return nullptr;
    return append(target, object, op, format ? vformat(format, args) : std::string());
}

Call* CallLog::append(const void* target, const std::string& object, const char* op,
                      std::string args) {
    // Repeated because the record overload without a format comes straight here. Depth 0 is
    // refused as well: an operation must open its Scope before it records.
    if (depth != 1)
        return nullptr;
    // Growing a deque at its end does not move its elements, so the returned pointer stays good
    // for adding details until the log is cleared.
    Call& c = call_list.emplace_back();
    c.sequence = next_sequence++;
    c.target = target;
    c.object = object;
    c.op = op;
    c.args = std::move(args);
    return &c;
}

std::string vectorText(const oxCVector3d& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g %g %g)", double(v.x), double(v.y), double(v.z));
    return buffer;
}

std::string vertexText(const oxCVertex& v) {
    char buffer[192];
    std::snprintf(buffer, sizeof buffer, "(%g %g %g rgba %g %g %g %g uv %g %g)", double(v.coords.x),
                  double(v.coords.y), double(v.coords.z), double(v.red), double(v.green),
                  double(v.blue), double(v.alpha), double(v.tcoords.x), double(v.tcoords.y));
    return buffer;
}

// Writes row by row with a semicolon between rows, so an identity matrix reads [1 0 0 0; 0 1 0 0;
// 0 0 1 0; 0 0 0 1].
std::string matrixText(const oxCMatrix4d& m) {
    std::string out = "[";
    for (int r = 0; r < 4; ++r) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s%g %g %g %g", r ? "; " : "",
                      double(m.getElement(r, 0)), double(m.getElement(r, 1)),
                      double(m.getElement(r, 2)), double(m.getElement(r, 3)));
        out += buffer;
    }
    return out + "]";
}

} // namespace oxtest
