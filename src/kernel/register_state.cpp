/*
 * Defines the global register state gReg and its reset to defaults.
 */
#include "kernel/register_state.h"

namespace tarvo {
RegisterState gReg;

void RegisterState_Reset() { gReg = RegisterState{}; }
}  // namespace tarvo
