// Passes the machine's observations on to several observers, in the order
// they were added, so the notebook and other watchers can share the one
// observer slot of the machine's ports.
#pragma once

#include <vector>

#include "model/machine_state.h"
#include "model/ports.h"

namespace rz47 {

class ObserverFanout : public MachineObserver {
public:
    void add(MachineObserver* observer);
    void remove(MachineObserver* observer);

    void experimentDone(const ExperimentRecord& record) override;
    void configurationChanged(const std::string& reason) override;
    void inputChanged(int input) override;

private:
    std::vector<MachineObserver*> m_observers;
};

} // namespace rz47
