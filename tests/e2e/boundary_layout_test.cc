// The boundary records look the same from C and from C++, in the documented field order.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "tavprefs/extension.h"

extern "C" size_t tavprefsCRequestLayout(size_t* offsets, size_t* requestSize, size_t* initSize);
extern "C" int tavprefsCCallbacksCompile(void);

namespace {

std::vector<size_t> cxxLayout() {
  return {offsetof(HostRequestRecord, version),
          offsetof(HostRequestRecord, targetKind),
          offsetof(HostRequestRecord, targetAppletID),
          offsetof(HostRequestRecord, targetAppletVersion),
          offsetof(HostRequestRecord, targetProcessor),
          offsetof(HostRequestRecord, senderAppletID),
          offsetof(HostRequestRecord, senderAppletVersion),
          offsetof(HostRequestRecord, senderInstanceID),
          offsetof(HostRequestRecord, messageName),
          offsetof(HostRequestRecord, messageBody),
          offsetof(HostRequestRecord, sendVariant),
          offsetof(HostRequestRecord, hostFlag1),
          offsetof(HostRequestRecord, hostFlag2),
          offsetof(HostRequestRecord, extraText),
          offsetof(HostRequestRecord, hostFlag3),
          offsetof(HostRequestRecord, hostFlag4),
          offsetof(HostRequestRecord, hostFlag5)};
}

TEST(BoundaryLayoutTest, CAndCxxAgree) {
  size_t offsets[32];
  size_t requestSize = 0, initSize = 0;
  size_t n = tavprefsCRequestLayout(offsets, &requestSize, &initSize);
  EXPECT_EQ(std::vector<size_t>(offsets, offsets + n), cxxLayout());
  EXPECT_EQ(requestSize, sizeof(HostRequestRecord));
  EXPECT_EQ(initSize, sizeof(HostInitRecord));
  EXPECT_EQ(tavprefsCCallbacksCompile(), 1);
}

TEST(BoundaryLayoutTest, FieldsInTheDocumentedOrderWithNaturalTypes) {
  std::vector<size_t> offsets = cxxLayout();
  for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i - 1], offsets[i]) << i;
  // Pointers and words are the platform's own; on a 32-bit build the header pins 52 bytes.
  EXPECT_EQ(sizeof(HostInitRecord), 5 * sizeof(void*));
  EXPECT_EQ(offsetof(HostRequestRecord, sendVariant),
            offsetof(HostRequestRecord, messageBody) + sizeof(void*));
  if (sizeof(void*) == 4) {
    EXPECT_EQ(sizeof(HostRequestRecord), 52u);
  }
}

}  // namespace
