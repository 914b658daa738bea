#pragma once
// Windows only: children of a test made by starting this test program again with the
// running test alone (Windows has no fork). Such a child runs the test from its start in a
// sandbox of its own, up to the call that made it; there it points the folder variables
// back at the parent's sandbox (pointFoldersAtParent) and does the child's part.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The variable's value; false when it is not set.
bool environmentVariable(const std::wstring& name, std::wstring* value);

// Starts this program again with the running test alone, |variables| added to the
// environment it inherits and the parent's folder variables kept for it; its output goes
// where this process's goes. |inheritHandles| as CreateProcessW takes it. The process's
// handle, or null when it could not be started.
HANDLE runTestAgain(const std::vector<std::pair<std::wstring, std::wstring>>& variables,
                    bool inheritHandles);

// In a child: TMP, TEMP, USERPROFILE, LOCALAPPDATA and APPDATA as the parent had them.
void pointFoldersAtParent();

// Ends this process at once with |code|: nothing of the test is run or released any more,
// as after _exit.
[[noreturn]] void endProcessNow(unsigned code);

}  // namespace testsupport
