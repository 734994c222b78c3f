#include "bindings/common/prepared.h"

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "bindings/common/record.h"
#include "bindings/common/resolution.h"

namespace tavin::py {

namespace {

// A string's table key: its width, then its code units as stored.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using KeyIndex = std::unordered_map<std::string, std::int64_t, KeyHash, std::equal_to<>>;

// Type names, keys and units are few; past the bound a string is made afresh.
constexpr std::size_t kMaxShared = 1024;

// The table itself, changed only under the GIL and kept for the process.
struct Table {
  std::vector<PyObject*> objects;
  KeyIndex index;
  std::shared_ptr<const SharedStrings> snapshot;
};

Table& table() {
  static auto* t = new Table();
  return *t;
}

// Returns the code points of UTF-8 `s` into `out`, surrogates allowed as
// "surrogatepass" reads them; false for anything the host's decoder might
// read otherwise (it then decodes the bytes itself).
bool decode_utf8(std::string_view s, std::u32string& out) {
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      out.push_back(b);
      ++p;
      continue;
    }
    int extra;
    char32_t c, least;
    if ((b & 0xE0) == 0xC0) extra = 1, c = b & 0x1F, least = 0x80;
    else if ((b & 0xF0) == 0xE0) extra = 2, c = b & 0x0F, least = 0x800;
    else if ((b & 0xF8) == 0xF0) extra = 3, c = b & 0x07, least = 0x10000;
    else return false;
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < least || c > 0x10FFFF) return false;
    out.push_back(c);
    p += extra + 1;
  }
  return true;
}

// The width CPython stores `s` in, and whether it is ASCII: decided by the
// class of the largest code point, which the OR of all of them shares.
std::pair<std::uint8_t, bool> storage_of(std::u32string_view s) {
  char32_t all = 0;
  for (char32_t c : s) all |= c;
  if (all < 0x80) return {1, true};
  if (all < 0x100) return {1, false};
  if (all < 0x10000) return {2, false};
  return {4, false};
}

// Stores the code units of `s` at `out`, which need not be aligned for a
// unit: a key's units start one byte past its width, an odd address.
template <typename Unit>
void pack(std::u32string_view s, char* out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto unit = static_cast<Unit>(s[i]);
    std::memcpy(out + i * sizeof(Unit), &unit, sizeof(Unit));
  }
}

Py_UCS4 max_char_of(std::uint8_t width, bool ascii) {
  switch (width) {
    case 1: return ascii ? 0x7F : 0xFF;
    case 2: return 0xFFFF;
    default: return 0x10FFFF;
  }
}

// Returns the key of a str object as a worker would form it.
std::string key_of(PyObject* str) {
  const auto width = static_cast<char>(PyUnicode_KIND(str));
  std::string key(1, width);
  key.append(static_cast<const char*>(PyUnicode_DATA(str)),
             static_cast<std::size_t>(PyUnicode_GET_LENGTH(str)) * static_cast<std::size_t>(width));
  return key;
}

// Adds the new str `s` to the table unless it is full or holds an equal one.
void share_object(PyObject* s) {
  Table& t = table();
  if (t.objects.size() >= kMaxShared) return;
  auto [it, fresh] = t.index.try_emplace(key_of(s), static_cast<std::int64_t>(t.objects.size()));
  if (!fresh) return;
  Py_INCREF(s);
  t.objects.push_back(s);
}

}  // namespace

class SharedStrings {
 public:
  explicit SharedStrings(const KeyIndex& index, std::size_t size) : index_(index), size_(size) {}
  // Returns the place of the string with `key`, or -1.
  std::int64_t find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
  }
  std::size_t size() const { return size_; }

 private:
  KeyIndex index_;
  std::size_t size_;
};

std::shared_ptr<const SharedStrings> shared_strings() {
  Table& t = table();
  if (t.snapshot == nullptr || t.snapshot->size() != t.objects.size())
    t.snapshot = std::make_shared<const SharedStrings>(t.index, t.objects.size());
  return t.snapshot;
}

namespace {

constexpr std::size_t kOpBytes = sizeof(PreparedValues::Op);
static_assert(kOpBytes == 16);

std::size_t slots_for(std::size_t bytes) { return (bytes + kOpBytes - 1) / kOpBytes; }

// Forms the table key of `s` stored at `width` in `key`.
void form_key(std::u32string_view s, std::uint8_t width, std::string& key) {
  key.assign(1 + s.size() * width, static_cast<char>(width));
  char* units = key.data() + 1;
  switch (width) {
    case 1: pack<Py_UCS1>(s, units); break;
    case 2: pack<Py_UCS2>(s, units); break;
    default: pack<Py_UCS4>(s, units); break;
  }
}

}  // namespace

PyObject* shared_str(std::string_view s) {
  // Scratch kept between calls, which all hold the GIL (a thread_local
  // would be freed with each Python thread that ever called here).
  static auto* points = new std::u32string();
  static auto* key = new std::string();
  // The same few keys and type names come by the million: found by their
  // UTF-8 bytes first, without decoding them. The table keeps every string
  // it holds for the life of the process, so the pointers here stay good.
  static auto* by_utf8 = new KeyIndex();
  // Before the hash, the few strings asked for last, compared whole: the
  // findings of one text repeat a handful of type names, one per finding
  // in a text dense with dates, where hashing each costs more than the rest
  // of its small objects.
  struct Recent {
    std::string utf8;
    PyObject* str = nullptr;  // kept by the table
  };
  static auto* recent = new std::array<Recent, 8>();
  static std::size_t next_recent = 0;
  for (const Recent& r : *recent)
    if (r.str != nullptr && std::string_view(r.utf8) == s)
      return Py_NewRef(r.str);
  if (auto it = by_utf8->find(s); it != by_utf8->end()) {
    PyObject* str = table().objects[static_cast<std::size_t>(it->second)];
    Recent& slot = (*recent)[next_recent++ % recent->size()];
    slot.utf8.assign(s);
    slot.str = str;
    return Py_NewRef(str);
  }
  const auto remember = [&](std::int64_t place) {
    if (by_utf8->size() < kMaxShared) by_utf8->emplace(std::string(s), place);
  };
  if (!decode_utf8(s, *points))
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogatepass");
  const auto [width, ascii] = storage_of(*points);
  form_key(*points, width, *key);
  Table& t = table();
  if (auto it = t.index.find(std::string_view(*key)); it != t.index.end()) {
    remember(it->second);
    return Py_NewRef(t.objects[static_cast<std::size_t>(it->second)]);
  }
  PyObject* str = PyUnicode_New(static_cast<Py_ssize_t>(points->size()), max_char_of(width, ascii));
  if (str == nullptr) return nullptr;
  if (key->size() > 1) std::memcpy(PyUnicode_DATA(str), key->data() + 1, key->size() - 1);
  const std::size_t before = t.objects.size();
  share_object(str);
  if (t.objects.size() > before) remember(static_cast<std::int64_t>(before));
  return str;
}

void PreparedValues::none() { ops_.push_back(Op{}); }

void PreparedValues::integer(std::int64_t v) { ops_.push_back(Op{Op::Code::kInt, 1, false, false, 0, v}); }

void PreparedValues::real(double v) {
  ops_.push_back(Op{Op::Code::kFloat, 1, false, false, 0, std::bit_cast<std::int64_t>(v)});
}

void PreparedValues::object(std::size_t index) {
  ops_.push_back(Op{Op::Code::kObject, 1, false, false, 0, static_cast<std::int64_t>(index)});
}

void PreparedValues::list(std::size_t items) {
  ops_.push_back(Op{Op::Code::kList, 1, false, false, 0, static_cast<std::int64_t>(items)});
}

void PreparedValues::dict(std::size_t entries) {
  ops_.push_back(Op{Op::Code::kDict, 1, false, false, 0, static_cast<std::int64_t>(entries)});
}

void PreparedValues::record(std::size_t type, std::size_t fields) {
  ops_.push_back(Op{Op::Code::kRecord, 1, false, false, static_cast<std::uint32_t>(fields),
                    static_cast<std::int64_t>(type)});
}

void PreparedValues::str(std::u32string_view s) { put_str(s, false); }
void PreparedValues::utf8(std::string_view s) { put_utf8(s, false); }
void PreparedValues::shared(std::u32string_view s) { put_str(s, true); }
void PreparedValues::shared_utf8(std::string_view s) { put_utf8(s, true); }

void PreparedValues::put_str(std::u32string_view s, bool share) {
  std::string& key = key_;
  const auto [width, ascii] = storage_of(s);
  form_key(s, width, key);
  if (share && strings_ != nullptr) {
    if (const std::int64_t at = strings_->find(key); at >= 0) {
      ops_.push_back(Op{Op::Code::kShared, 1, false, false, 0, at});
      return;
    }
  }
  ops_.push_back(Op{Op::Code::kStr, width, ascii, share, 0, static_cast<std::int64_t>(s.size())});
  const std::size_t bytes = key.size() - 1;
  const std::size_t at = ops_.size();
  ops_.resize(at + slots_for(bytes));
  if (bytes) std::memcpy(static_cast<void*>(ops_.data() + at), key.data() + 1, bytes);
}

void PreparedValues::put_utf8(std::string_view s, bool share) {
  if (decode_utf8(s, points_)) return put_str(points_, share);
  ops_.push_back(Op{Op::Code::kUtf8, 1, false, share, 0, static_cast<std::int64_t>(s.size())});
  const std::size_t at = ops_.size();
  ops_.resize(at + slots_for(s.size()));
  if (!s.empty()) std::memcpy(static_cast<void*>(ops_.data() + at), s.data(), s.size());
}

void PreparedValues::value(const zh::Value& v) {
  if (const std::string* s = v.string()) return utf8(*s);
  if (const zh::Value::Map* m = v.map()) {
    dict(m->size());
    for (const auto& [k, item] : *m) {
      shared_utf8(k);
      value(item);
    }
    return;
  }
  if (const zh::Value::List* l = v.list()) {
    list(l->size());
    for (const zh::Value& item : *l) value(item);
    return;
  }
  none();
}

void PreparedValues::resolution(const zh::Resolution& r) {
  dict(r.entries.size());
  for (const auto& [k, item] : r.entries) {
    shared_utf8(k);
    value(item);
  }
}

namespace {

// Makes the values of a PreparedValues in order, from a cursor over its slots.
class Builder {
 public:
  Builder(const PreparedValues::Op* at, const BuildContext& context) : at_(at), context_(context) {}

  // Returns a new reference to the value at the cursor, which moves past
  // it, or nullptr with an error set.
  PyObject* next() {
    using Code = PreparedValues::Op::Code;
    const PreparedValues::Op& op = *at_++;
    switch (op.code) {
      case Code::kNone: Py_RETURN_NONE;
      case Code::kInt: return PyLong_FromLongLong(op.value);
      case Code::kFloat: return PyFloat_FromDouble(std::bit_cast<double>(op.value));
      case Code::kStr: return make_str(op);
      case Code::kUtf8: {
        const auto* bytes = reinterpret_cast<const char*>(at_);
        at_ += slots_for(static_cast<std::size_t>(op.value));
        PyObject* s = PyUnicode_DecodeUTF8(bytes, static_cast<Py_ssize_t>(op.value), "surrogatepass");
        if (s != nullptr && op.share) share_object(s);
        return s;
      }
      case Code::kShared: return Py_NewRef(table().objects[static_cast<std::size_t>(op.value)]);
      case Code::kObject: return Py_NewRef(context_.objects[static_cast<std::size_t>(op.value)]);
      case Code::kList: return make_list(op.value);
      case Code::kDict: return make_dict(op.value);
      case Code::kRecord: return make_record(op);
    }
    PyErr_SetString(PyExc_SystemError, "bad prepared value");
    return nullptr;
  }

 private:
  PyObject* make_str(const PreparedValues::Op& op) {
    const auto length = static_cast<std::size_t>(op.value);
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(length), max_char_of(op.width, op.ascii));
    const std::size_t bytes = length * op.width;
    if (s != nullptr && bytes) std::memcpy(PyUnicode_DATA(s), static_cast<const void*>(at_), bytes);
    at_ += slots_for(bytes);
    if (s != nullptr && op.share) share_object(s);
    return s;
  }

  PyObject* make_list(std::int64_t items) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(items));
    if (list == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < items; ++i) {
      PyObject* item = next();
      if (item == nullptr) {
        Py_DECREF(list);
        return nullptr;
      }
      PyList_SET_ITEM(list, i, item);
    }
    return list;
  }

  PyObject* make_dict(std::int64_t entries) {
    return new_dict_of(static_cast<std::size_t>(entries), [this] { return next(); }, [this] { return next(); });
  }

  PyObject* make_record(const PreparedValues::Op& op) {
    PyObject* values[16];
    if (op.fields > std::size(values)) {
      PyErr_SetString(PyExc_SystemError, "too many record fields");
      return nullptr;
    }
    for (std::uint32_t i = 0; i < op.fields; ++i) {
      values[i] = next();
      if (values[i] == nullptr) {
        for (std::uint32_t j = 0; j < i; ++j) Py_DECREF(values[j]);
        return nullptr;
      }
    }
    PyTypeObject* type = context_.types[static_cast<std::size_t>(op.value)];
    return context_.api->new_record(type, values, static_cast<int>(op.fields));
  }

  const PreparedValues::Op* at_;
  const BuildContext& context_;
};

}  // namespace

PyObject* PreparedValues::build(const BuildContext& context) const {
  if (ops_.empty()) {
    PyErr_SetString(PyExc_SystemError, "nothing prepared");
    return nullptr;
  }
  return Builder(ops_.data(), context).next();
}

}  // namespace tavin::py
