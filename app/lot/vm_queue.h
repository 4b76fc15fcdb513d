// "--vm-queue <object>:<entry>": queues an interaction of an object's menu for a Tavi
// without the pie menu, for headless runs.
#pragma once

#include <string>

namespace qvt {

namespace vm {
class VM;
}

// The object is the first non-person object, in id order, with a name whose decimal id is
// the object text or whose name contains it; the Tavi is taviText as the VM reads a
// person's text (empty: the active Tavi). Queues the first menu entry whose name is the
// entry text (both without case) and returns the log line.
std::string queueFromSwitch(vm::VM& vm, const std::string& value, const std::string& taviText);

}  // namespace qvt
