// The call log of the recording render context: every operation called on the context or on
// one of its device objects from outside is appended in order, with its arguments as text and,
// for drawing, the state it drew with. Operations that the context runs internally on behalf
// of another operation are not logged, so the log reads as what the caller did.
#pragma once

#include "oxmatrix.h"
#include "oxvertex.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace oxtest {

struct Call {
    uint64_t sequence = 0;             // position in the log since the last clear
    const void* target = nullptr;      // the context or device object called
    std::string object;                // "context", or "<kind>:<name>" such as "viewport:main"
    std::string op;                    // the operation's name, e.g. "setClipping"
    std::string args;                  // the arguments as text, comma-separated, e.g. "1,255"
    std::vector<const void*> pointers; // pointer arguments in order (objects, meshes, images)
    std::vector<oxCVertex> vertices;   // vertex arguments of 3-D drawing

    // For drawing operations of the context: the state they drew with.
    bool drawing = false;
    const void* material = nullptr; // current device material
    const void* texture = nullptr;  // current device texture
    const void* font = nullptr;     // current font
    int teamPalette = -1;
    int depthMode = 0;
    bool hasWorld = false; // a viewport was current: its world matrix follows
    oxCMatrix4d world;
};

class CallLog {
  public:
    void clear();

    const std::deque<Call>& calls() const { return call_list; }
    size_t size() const { return call_list.size(); }
    bool empty() const { return call_list.empty(); }
    const Call& operator[](size_t i) const { return call_list[i]; }

    // Calls of an operation, on any target or on one.
    size_t count(std::string_view op) const;
    size_t count(const void* target, std::string_view op) const;
    // The first or last call of an operation (any operation when op is empty); null when none.
    const Call* first(std::string_view op) const;
    const Call* last(std::string_view op = {}) const;
    std::vector<const Call*> all(std::string_view op) const;
    // The operation names in order, optionally only those on one target.
    std::vector<std::string> ops(const void* target = nullptr) const;
    // True when the operations occur in this order (others may come between).
    bool inOrder(std::initializer_list<std::string_view> ops) const;
    // One line per call, for failure messages.
    std::string dump() const;

    // Misuse that the real driver would not survive or would silently get wrong (an index
    // outside a vertex buffer, destroying an object the context does not hold, ...).
    const std::vector<std::string>& problems() const { return problem_list; }
    void noteProblem(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // --- used by the recording context and its objects ---
    // Marks one operation's extent: only the outermost operation is logged.
    class Scope {
      public:
        explicit Scope(CallLog& log) : call_log(log) { ++call_log.depth; }
        ~Scope() { --call_log.depth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        CallLog& call_log;
    };
    // Whether a call recorded now would be logged: operations whose arguments are costly to
    // format ask first.
    bool isRecording() const { return depth == 1; }
    // Appends a call when it is the outermost operation; null otherwise.
    Call* record(const void* target, const std::string& object, const char* op);
    Call* record(const void* target, const std::string& object, const char* op, const char* format,
                 ...) __attribute__((format(printf, 5, 6)));
    Call* recordV(const void* target, const std::string& object, const char* op, const char* format,
                  va_list args);

  private:
    Call* append(const void* target, const std::string& object, const char* op, std::string args);

    // A deque: a call is a few hundred bytes and the log of a map's set-up holds hundreds of
    // thousands (every texel read); a vector moved them all at each growth.
    std::deque<Call> call_list;
    std::vector<std::string> problem_list;
    uint64_t next_sequence = 0;
    int depth = 0;
};

// Text of the arguments as the log writes them.
std::string vertexText(const oxCVertex& v);
std::string vectorText(const oxCVector3d& v);
std::string matrixText(const oxCMatrix4d& m);

} // namespace oxtest
