// Placeholder until the command dispatcher lands.
#include "engine/uci.h"

void HandleCommand(const std::string&, TBoard&, THistory&, TPvLine&) {}
