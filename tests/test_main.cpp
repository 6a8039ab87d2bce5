// Every test binary starts the engine's tables once, as the program does.
#include <gtest/gtest.h>

#include "engine/uci.h"

int main(int argc, char** argv) {
  InitTables();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
