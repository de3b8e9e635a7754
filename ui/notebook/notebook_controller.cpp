/*
 * Shows and hides the notebook's panel from its menu title, building it the first time show()
 * runs. hide() keeps the panel for next time, while rebuild() deletes it and lets show() make
 * another. The panel is held by a QPointer, which turns null on deletion, so null is what tells
 * show() to build.
 */
#include "ui/notebook/notebook_controller.h"

#include <utility>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "model/control_table.h"
#include "ui/window/main_window.h"
#include "ui/machine/menu_table.h"
#include "ui/notebook/notebook_panel.h"

namespace rz47 {

NotebookController::NotebookController(MainWindow& window, Notebook& notebook, NotebookDialogs* dialogs,
                                       QString plotModule)
    : QObject(&window), m_window(window), m_notebook(notebook), m_dialogs(dialogs), m_plotModule(std::move(plotModule))
{
    // Must come before the lookup, which gives null until the part is added.
    window.menus().add(MenuPart::notebook);
    m_action = window.menus().action(menu_name::quaderno);
    connect(m_action, &QAction::triggered, this, &NotebookController::toggle);
}

// isHidden rather than isVisible, so the panel counts as shown even while the window around it is
// not visible.
bool NotebookController::shown() const { return m_panel && !m_panel->isHidden(); }

void NotebookController::toggle()
{
    if (shown())
        hide();
    else
        show();
}

void NotebookController::show()
{
    if (!m_panel) {
        m_panel = new NotebookPanel(m_notebook, nullptr, m_dialogs, m_plotModule);
        // Kept hidden until listeners of built() have added their sections.
        m_panel->hide();
        m_window.setSidePanel(m_panel);
        connect(m_panel, &NotebookPanel::experimentRequested, &m_window, &MainWindow::pressExperiment);
        // Tab goes on from the machine's last control to the predictions.
        QWidget* last = m_window.control(control_name::cmbm);
        for (QWidget* next :
             {static_cast<QWidget*>(m_panel->predictionField(0)), static_cast<QWidget*>(m_panel->predictionField(1)),
              static_cast<QWidget*>(m_panel->table())}) {
            // Without that control on the machine, the chain simply starts at the first
            // prediction.
            if (last)
                QWidget::setTabOrder(last, next);
            last = next;
        }
        emit built(m_panel);
    }
    m_window.showSidePanel();
    m_panel->predictionField(0)->setFocus(Qt::OtherFocusReason);
}

void NotebookController::hide()
{
    if (!shown())
        return;
    // Asked before hiding, because Qt takes the focus away from a widget it hides.
    const bool hadFocus = m_panel->isAncestorOf(m_window.focusWidget());
    m_panel->hide();
    if (hadFocus)
        if (QWidget* exp = m_window.control(control_name::exp))
            exp->setFocus(Qt::OtherFocusReason);
}

}  // namespace rz47

namespace rz47 {

void NotebookController::rebuild()
{
    if (!m_panel)
        return;
    const bool wasShown = shown();
    m_window.setSidePanel(nullptr);
    delete m_panel.data();
    if (wasShown)
        show();
}

}  // namespace rz47
