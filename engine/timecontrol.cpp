// Placeholder until the time control lands.
#include "engine/timecontrol.h"

TTimeControl SearchControl;
