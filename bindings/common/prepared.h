// Python values laid out off the GIL, so that the thread holding it only
// allocates and copies. A worker thread writes each string in the exact form
// CPython stores it (the width of its code units and the class of its largest
// character chosen, the units packed), and names a repeated short string (a
// type, a resolution key, a unit) by its place in a table of str objects made
// once for the process. The calling thread then makes a string with one
// PyUnicode_New and one memcpy, a shared one with an increment.
//
//   // On a worker thread, without the GIL:
//   PreparedValues p(snapshot);              // snapshot: shared_strings() taken under the GIL
//   p.list(1);
//   p.record(0, 4);                    // records_types[0], four fields follow
//   p.str(U"3米"); p.integer(5); p.integer(2); p.shared(U"length");
//   // On the calling thread, with the GIL:
//   PyObject* out = p.build(context);  // [FindingRecord("3米", 5, 2, "length")], a new reference
//
// A text whose results the worker cannot lay out (a resolution the host
// would refuse with an error) is marked deferred and made the slow way,
// under the GIL, where the error is raised as the single call raises it.
#pragma once

#include <Python.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/resolution.h"

namespace tavin::py {

struct RecordApi;

// The process's table of shared str objects, as it stood when taken: what a
// worker looks repeated strings up in. The table only grows, so a place
// found in any snapshot stays valid.
class SharedStrings;
std::shared_ptr<const SharedStrings> shared_strings();

// What building needs besides the prepared values: the record machinery, the
// record types that record() names, and objects that object() names.
struct BuildContext {
  const RecordApi* api = nullptr;
  std::span<PyTypeObject* const> types;
  std::span<PyObject* const> objects;
};

class PreparedValues {
 public:
  PreparedValues() = default;
  explicit PreparedValues(const SharedStrings* strings) : strings_(strings) {}

  // Each appends one value; list, dict and record are followed by their
  // items (a dict's as key, value pairs; a record's in storage order).
  void none();
  void integer(std::int64_t v);
  void real(double v);
  void str(std::u32string_view s);
  void utf8(std::string_view s);
  // A string repeated across results: the table's object when it holds one,
  // else a new str that joins the table (while it has room).
  void shared(std::u32string_view s);
  void shared_utf8(std::string_view s);
  void object(std::size_t index);
  void list(std::size_t items);
  void dict(std::size_t entries);
  void record(std::size_t type, std::size_t fields);
  // A resolution value as new_value converts it; a map's keys shared.
  void value(const zh::Value& v);
  void resolution(const zh::Resolution& r);

  void defer() { deferred_ = true; }
  bool deferred() const { return deferred_; }
  bool empty() const { return ops_.empty(); }
  // Frees the scratch of laying out, keeping what was laid out.
  void drop_scratch() {
    key_ = {};
    points_ = {};
  }

  // Returns a new reference to the one value laid out (its first), or
  // nullptr with a Python error set. Needs the GIL.
  PyObject* build(const BuildContext& context) const;

  // One value, or the head of a list, dict or record. A string keeps its
  // code units in the slots that follow its own.
  struct Op {
    enum class Code : std::uint8_t { kNone, kInt, kFloat, kStr, kUtf8, kShared, kObject, kList, kDict, kRecord };
    Code code = Code::kNone;
    std::uint8_t width = 1;      // kStr: bytes per code unit
    bool ascii = false;          // kStr: every code point below 128
    bool share = false;          // kStr, kUtf8: joins the shared table once made
    std::uint32_t fields = 0;    // kRecord: the fields that follow
    // kInt: the value; kFloat: its bits; kStr: code points; kUtf8: bytes;
    // kList, kDict: items; kShared, kObject, kRecord: an index.
    std::int64_t value = 0;
  };

 private:
  void put_str(std::u32string_view s, bool share);
  void put_utf8(std::string_view s, bool share);

  const SharedStrings* strings_ = nullptr;
  std::vector<Op> ops_;
  bool deferred_ = false;
  // Scratch for laying out one string.
  std::string key_;
  std::u32string points_;
};

}  // namespace tavin::py
