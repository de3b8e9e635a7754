#include "notebook/observer_fanout.h"

#include <algorithm>

namespace rz47 {

namespace {

// Works on a copy so an observer may add or remove one while being told; one
// removed meanwhile is no longer told, as it may be gone.
template <typename Call>
void tellEach(const std::vector<MachineObserver*>& current, Call call) {
    const auto observers = current;
    for (MachineObserver* o : observers)
        if (std::find(current.begin(), current.end(), o) != current.end()) call(*o);
}

} // namespace

void ObserverFanout::add(MachineObserver* observer) {
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void ObserverFanout::remove(MachineObserver* observer) { std::erase(m_observers, observer); }

void ObserverFanout::experimentDone(const ExperimentRecord& record) {
    tellEach(m_observers, [&](MachineObserver& o) { o.experimentDone(record); });
}

void ObserverFanout::configurationChanged(const std::string& reason) {
    tellEach(m_observers, [&](MachineObserver& o) { o.configurationChanged(reason); });
}

void ObserverFanout::inputChanged(int input) {
    tellEach(m_observers, [&](MachineObserver& o) { o.inputChanged(input); });
}

} // namespace rz47
