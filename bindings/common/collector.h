// Pausing CPython's cycle collector while a call makes many objects that
// form no cycle among themselves:
//
//   {
//     const CollectorPaused paused;
//     for (const Result& r : results) PyList_SET_ITEM(list, i++, record_of(r));
//   }   // collecting again as before, if it was
//
// A text dense with findings makes several tracked objects a dozen
// characters; each collection they would set off walks every object the
// program holds, so a text with a million findings would take time in their
// square. The objects stay tracked: a cycle a caller makes of them later is
// collected as any other.
#pragma once

#include <Python.h>

namespace tavin::py {

class CollectorPaused {
 public:
  CollectorPaused() : collecting_(PyGC_Disable()) {}
  ~CollectorPaused() {
    if (collecting_) PyGC_Enable();
  }
  CollectorPaused(const CollectorPaused&) = delete;
  CollectorPaused& operator=(const CollectorPaused&) = delete;

 private:
  int collecting_;
};

}  // namespace tavin::py
