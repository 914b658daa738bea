// COM initialisation of a thread and the references it holds. Each case runs on a thread
// of its own, which starts without COM.
#include "platform/win32/com_win32.h"

// <windows.h> first: <objbase.h> needs its types.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace platform::win32 {
namespace {

void onNewThread(const std::function<void()>& steps) {
  std::thread thread(steps);
  thread.join();
}

TEST(Win32ComTest, EveryInitialisationIsGivenBack) {
  onNewThread([] {
    EXPECT_EQ(comInitialize(), ComInitResult::kOk);
    EXPECT_EQ(comInitialize(), ComInitResult::kAlreadyInitialised);
    EXPECT_EQ(comReferences(), 2);
    comUninitialize();
    EXPECT_EQ(comReferences(), 1);
    comUninitialize();
    EXPECT_EQ(comReferences(), 0);
    comUninitialize();  // none held: no CoUninitialize
    EXPECT_EQ(comReferences(), 0);
    // COM was left for good: the thread starts over.
    EXPECT_EQ(comInitialize(), ComInitResult::kOk);
    comUninitialize();
  });
}

TEST(Win32ComTest, AThreadOfAnotherApartmentTakesNoReference) {
  onNewThread([] {
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(comInitialize(), ComInitResult::kChangedMode);
    EXPECT_EQ(comReferences(), 0);
    comUninitialize();
    // The thread's own initialisation is still there.
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    ::CoUninitialize();
    ::CoUninitialize();
  });
}

TEST(Win32ComTest, ReferencesBelongToTheirThread) {
  onNewThread([] {
    ASSERT_EQ(comInitialize(), ComInitResult::kOk);
    onNewThread([] { EXPECT_EQ(comReferences(), 0); });
    EXPECT_EQ(comReferences(), 1);
    comUninitialize();
  });
}

TEST(Win32ComTest, ResultsOfCoInitializeEx) {
  const struct {
    HRESULT result;
    ComInitResult meaning;
  } cases[] = {
      {S_OK, ComInitResult::kOk},
      {S_FALSE, ComInitResult::kAlreadyInitialised},
      {RPC_E_CHANGED_MODE, ComInitResult::kChangedMode},
      {E_OUTOFMEMORY, ComInitResult::kFailed},
      {E_INVALIDARG, ComInitResult::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(comInitResultOf(c.result), c.meaning);
  }
}

}  // namespace
}  // namespace platform::win32
