// The sentence that tells what a null recommendation needs, with the state's own soil attribute labels.
#include <gtest/gtest.h>

#include "agronomy/NutrNeeds.h"
#include "textdb/QriFilDb.h"

namespace {

enum : int { kP = 0, kK = 2, kCEC = 5, kCropSeq = 18, kYldGoal = 12, kMiscA = 22 };
// Sets bit v of a 64-bit mask for each listed index; for example Bits({kP, kYldGoal}) is 1 + 4096
// = 4097, so every index must stay below 64.
uint64_t Bits(std::initializer_list<int> vars) {
  uint64_t mask = 0;
  for (int v : vars) mask |= uint64_t{1} << v;
  return mask;
}

// Two state files are loaded because the wording of a state soil attribute comes from the file
// passed in, not from the bit alone.
TEST(NutrNeeds, NamesTheRecordValuesAndWhereToEnterThem) {
  TQriFileDb il, in;
  ASSERT_TRUE(il.Load(std::string(TESSEREL_RUNTIME_DIR) + "/il.qri")) << il.ErrorMessage();
  ASSERT_TRUE(in.Load(std::string(TESSEREL_RUNTIME_DIR) + "/in.qri")) << in.ErrorMessage();
  EXPECT_EQ(RecNeedsText(Bits({kP, kYldGoal}), il),
            "Needs a soil phosphorus test (Soil Tests page) and a yield goal or yield for the crop (Crops page).");
  EXPECT_EQ(RecNeedsText(Bits({kMiscA}), il),
            "Needs the P-supplying power of the predominant soil (Erosion page, soils grid).");
  // The same kMiscA bit that Illinois names as its own soil attribute gets only the generic
  // wording from Indiana's file.
  EXPECT_EQ(RecNeedsText(Bits({kK, kCEC, kMiscA}), in),
            "Needs a soil potassium test (Soil Tests page), the CEC, or the K, Mg and Ca tests that estimate it "
            "(Soil Tests page) and a state soil attribute of the predominant soil (Erosion page, soils grid).");
  EXPECT_EQ(RecNeedsText(Bits({kCropSeq}), il), "");  // the engine always sets it
  // An empty mask needs nothing, so the sentence is empty rather than a bare "Needs".
  EXPECT_EQ(RecNeedsText(0, il), "");
}

}  // namespace
