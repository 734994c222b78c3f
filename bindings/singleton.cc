// tavin.nlp.ner.numeral_finder.common.singleton: a lock per decorated
// function, and process-wide single instances built under that lock.
//
// The wrappers are small callables of their own type rather than builtin
// functions: they carry attributes (the lock lives on the decorated function
// as __lock__, and `wapper` is itself decorated) and bind as methods the way
// Python functions do.
#include <Python.h>
#include <structmember.h>

namespace {

// Accepts null, which new_callable needs: a lock_func has no instance table.
PyObject* new_ref(PyObject* o) {
  Py_XINCREF(o);
  return o;
}

// Picks the behaviour of a Callable when it is called; see callable_call.
enum class Role { kLockFunc, kWapper };

// One object layout for both wrappers. It owns a reference to each non-null pointer below, and the
// instance dict lets attributes such as __lock__ be set on it.
struct Callable {
  PyObject_HEAD
  PyObject* dict;
  // Text for __name__, __qualname__ and repr; non-null once new_callable has succeeded.
  PyObject* name;
  PyObject* target;  // lock_func: the decorated function; wapper: the class
  // Null for lock_func.
  PyObject* table;   // wapper: the instance table
  Role role;
};

// Set once at module load.
struct ModuleState {
  PyTypeObject* callable_type = nullptr;  // the accessors and wrappers the decorators return
};

ModuleState& module_state() {
  static ModuleState* state = new ModuleState();  // kept for the process, as the module is
  return *state;
}

PyObject* new_callable(Role role, const char* name, PyObject* target, PyObject* table) {
  auto* self = PyObject_GC_New(Callable, module_state().callable_type);
  if (self == nullptr) return nullptr;
  // PyObject_GC_New leaves these fields uninitialised. All of them are assigned before the first
  // check, because the failure path runs the deallocator, which reads each pointer.
  self->dict = nullptr;
  self->name = PyUnicode_FromString(name);
  self->target = new_ref(target);
  self->table = new_ref(table);
  self->role = role;
  if (self->name == nullptr) {
    Py_DECREF(self);
    return nullptr;
  }
  // Tracking comes last, so the collector cannot visit a half-built object. The deallocator's
  // untrack call tolerates an object that was never tracked.
  PyObject_GC_Track(self);
  return reinterpret_cast<PyObject*>(self);
}

// Runs the target under the lock found on it as __lock__ at this moment.
PyObject* call_locked(Callable* self, PyObject* args, PyObject* kwargs) {
  PyObject* lock = PyObject_GetAttrString(self->target, "__lock__");
  if (lock == nullptr) return nullptr;
  PyObject* acquired = PyObject_CallMethod(lock, "acquire", nullptr);
  // If acquire fails the lock is not held, so release must not be called.
  if (acquired == nullptr) {
    Py_DECREF(lock);
    return nullptr;
  }
  Py_DECREF(acquired);
  PyObject* result = PyObject_Call(self->target, args, kwargs);
  PyObject *type, *value, *traceback;
  // Any exception from the target is set aside, since release must not be called with one pending.
  // It is restored afterwards, which keeps a null result paired with its error; after a success
  // all three pointers are null and the restore changes nothing.
  PyErr_Fetch(&type, &value, &traceback);
  PyObject* released = PyObject_CallMethod(lock, "release", nullptr);
  Py_DECREF(lock);
  if (released == nullptr) {  // a failed release wins over the call's own error
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    Py_XDECREF(result);
    return nullptr;
  }
  Py_DECREF(released);
  PyErr_Restore(type, value, traceback);
  return result;
}

// Returns the one instance of the class, constructing it on the first call.
PyObject* call_wapper(Callable* self, PyObject* args, PyObject* kwargs) {
  // One argument gives "but 1 was given", two give "but 2 were given".
  if (PyTuple_GET_SIZE(args) != 0) {
    PyErr_Format(PyExc_TypeError, "wapper() takes 0 positional arguments but %zd %s given",
                 PyTuple_GET_SIZE(args), PyTuple_GET_SIZE(args) == 1 ? "was" : "were");
    return nullptr;
  }
  if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0) {
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    // Only the first keyword is named in the error, however many were passed.
    PyDict_Next(kwargs, &pos, &key, &value);
    PyErr_Format(PyExc_TypeError, "wapper() got an unexpected keyword argument '%U'", key);
    return nullptr;
  }
  // The class is the key, so it has to be hashable.
  int present = PyDict_Contains(self->table, self->target);
  if (present < 0) return nullptr;
  if (!present) {
    // The constructor may run Python code and let other threads in between the test above and the
    // store below. The lock taken by the enclosing lock_func is what keeps two threads from both
    // building an instance. If construction fails nothing is stored, and the next call tries
    // again.
    PyObject* instance = PyObject_CallNoArgs(self->target);
    if (instance == nullptr) return nullptr;
    int stored = PyDict_SetItem(self->table, self->target, instance);
    // The table now holds its own reference.
    Py_DECREF(instance);
    if (stored < 0) return nullptr;
  }
  PyObject* instance = PyDict_GetItemWithError(self->table, self->target);
  if (instance == nullptr) {
    // A missing key returns null without setting an error, for example if the entry has gone since
    // it was stored, so KeyError is raised here.
    if (!PyErr_Occurred()) PyErr_SetObject(PyExc_KeyError, self->target);
    return nullptr;
  }
  // The lookup returns a borrowed reference, while the caller expects one of its own.
  return new_ref(instance);
}

PyObject* callable_call(PyObject* self, PyObject* args, PyObject* kwargs) {
  auto* c = reinterpret_cast<Callable*>(self);
  return c->role == Role::kLockFunc ? call_locked(c, args, kwargs) : call_wapper(c, args, kwargs);
}

PyObject* callable_get(PyObject* self, PyObject* obj, PyObject*) {
  // Access through the class yields the callable itself; access through an instance yields a bound
  // method that passes the instance as first argument.
  if (obj == nullptr || obj == Py_None) return new_ref(self);
  return PyMethod_New(self, obj);
}

PyObject* callable_repr(PyObject* self) {
  return PyUnicode_FromFormat("<function %U at %p>", reinterpret_cast<Callable*>(self)->name, self);
}

int callable_traverse(PyObject* self, visitproc visit, void* arg) {
  auto* c = reinterpret_cast<Callable*>(self);
  // Instances of a heap type own a reference to their type, so the collector has to be told about
  // it. `name` is not visited, as a str cannot be part of a cycle.
  Py_VISIT(Py_TYPE(self));
  Py_VISIT(c->dict);
  Py_VISIT(c->target);
  Py_VISIT(c->table);
  return 0;
}

// `name` is kept until deallocation, so repr still works on an object whose cycle the collector
// has broken.
int callable_clear(PyObject* self) {
  auto* c = reinterpret_cast<Callable*>(self);
  Py_CLEAR(c->dict);
  Py_CLEAR(c->target);
  Py_CLEAR(c->table);
  return 0;
}

void callable_dealloc(PyObject* self) {
  // Saved first because the object's memory is gone by the time the type's reference is dropped,
  // which has to be the last step.
  PyTypeObject* type = Py_TYPE(self);
  PyObject_GC_UnTrack(self);
  callable_clear(self);
  Py_CLEAR(reinterpret_cast<Callable*>(self)->name);
  PyObject_GC_Del(self);
  Py_DECREF(type);
}

// __dictoffset__ is a special member that PyType_FromSpec reads to learn where the instance dict
// lies. Without it, lock_function could not set __lock__ on a wapper.
PyMemberDef callable_members[] = {
    {"__name__", T_OBJECT, offsetof(Callable, name), READONLY, nullptr},
    {"__qualname__", T_OBJECT, offsetof(Callable, name), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(Callable, dict), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot callable_slots[] = {
    {Py_tp_call, reinterpret_cast<void*>(callable_call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(callable_get)},
    {Py_tp_repr, reinterpret_cast<void*>(callable_repr)},
    {Py_tp_traverse, reinterpret_cast<void*>(callable_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(callable_clear)},
    {Py_tp_dealloc, reinterpret_cast<void*>(callable_dealloc)},
    {Py_tp_members, callable_members},
    {0, nullptr},
};

PyType_Spec callable_spec = {"tavin.nlp.ner.numeral_finder.common.singleton.function", sizeof(Callable), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, callable_slots};

// Puts a new plain lock on `func` as __lock__ and returns the wrapper.
PyObject* lock_function(PyObject* func) {
  PyObject* threading = PyImport_ImportModule("threading");
  // This lock is not reentrant: a target must not call its own accessor again on the same thread,
  // or that call waits forever.
  PyObject* lock = threading ? PyObject_CallMethod(threading, "Lock", nullptr) : nullptr;
  Py_XDECREF(threading);
  if (lock == nullptr) return nullptr;
  // `func` must accept new attributes; if it does not, the error is passed on. Locking the same
  // function twice replaces the first lock, and both wrappers then use the second, since each
  // looks it up per call.
  int set = PyObject_SetAttrString(func, "__lock__", lock);
  Py_DECREF(lock);
  if (set < 0) return nullptr;
  return new_callable(Role::kLockFunc, "lock_func", func, nullptr);
}

PyObject* singleton_lock(PyObject*, PyObject* args, PyObject* kwargs) {
  static const char* kwlist[] = {"func", nullptr};
  PyObject* func;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:singleton_lock", const_cast<char**>(kwlist), &func))
    return nullptr;
  return lock_function(func);
}

PyObject* singleton(PyObject*, PyObject* args, PyObject* kwargs) {
  static const char* kwlist[] = {"cls", nullptr};
  PyObject* cls;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:singleton", const_cast<char**>(kwlist), &cls))
    return nullptr;
  // Each use of the decorator gets its own table, so decorating one class twice gives two
  // accessors with separate instances.
  PyObject* table = PyDict_New();
  if (table == nullptr) return nullptr;
  PyObject* wapper = new_callable(Role::kWapper, "wapper", cls, table);
  Py_DECREF(table);
  if (wapper == nullptr) return nullptr;
  // The lock goes on the wapper, not on the class. A call therefore runs from the accessor,
  // through its lock, to the wapper and its table, and even calls that find an existing instance
  // take the lock.
  PyObject* accessor = lock_function(wapper);
  Py_DECREF(wapper);
  return accessor;
}

// The functions take three arguments, although the field is typed for two. METH_KEYWORDS tells the
// interpreter to pass the keyword dict as well, so the flag and the signature must change
// together.
PyMethodDef methods[] = {
    {"singleton_lock", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(singleton_lock)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"singleton", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(singleton)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

int exec_module(PyObject*) {
  ModuleState& state = module_state();
  // The state belongs to the process and not to the module object, so running the module a second
  // time reuses the existing type.
  if (state.callable_type == nullptr) {
    state.callable_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&callable_spec));
    if (state.callable_type == nullptr) return -1;
  }
  return 0;
}

PyModuleDef_Slot module_slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_module)}, {0, nullptr}};
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "singleton", nullptr, 0, methods,
                          module_slots, nullptr, nullptr, nullptr};

}  // namespace

// Multi-phase initialisation: this returns only the definition, and the import machinery runs
// exec_module later, on the module it creates from it.
PyMODINIT_FUNC PyInit_singleton() { return PyModuleDef_Init(&module_def); }
