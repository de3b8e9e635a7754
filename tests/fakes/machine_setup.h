// A machine set up in a test as the driver's state line sets one up.
#pragma once

#include "model/machine.h"

namespace rz47::test {

// `edit` changes a copy of the machine's state and of its displays' texts,
// which the machine then takes whole.
template <class Edit>
void restore(Machine& m, Edit edit)
{
    MachineState state = m.state();
    DisplayTexts displays = m.displays();
    edit(state, displays);
    m.restoreState(state, displays);
}

}  // namespace rz47::test
