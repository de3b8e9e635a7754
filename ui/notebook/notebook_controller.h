// What the "quaderno" title of the menu bar does: builds the notebook's panel
// and shows and hides it beside the machine; no view of its own. The panel,
// with its table and plot, is built on the first click; until then the
// notebook only stores the experiments.
#pragma once

#include <QObject>
#include <QPointer>

#include "ui/notebook/notebook_panel.h"

class QAction;

namespace rz47 {

class MainWindow;
class Notebook;

class NotebookController : public QObject {
    Q_OBJECT
public:
    // Puts the title on `window`'s menu bar, in its place in the menu
    // table (the last). `dialogs` is the
    // panel's, null for the toolkit's own; both must outlive this object.
    // `plotModule` names the chart module's file; by default the one in the
    // program folder.
    NotebookController(MainWindow& window, Notebook& notebook, NotebookDialogs* dialogs = nullptr,
                       QString plotModule = {});

    QAction* action() const { return m_action; }
    // Null until first shown.
    NotebookPanel* panel() const { return m_panel; }
    bool shown() const;

public slots:
    // What a click on "quaderno" does: shows the panel, or hides it.
    void toggle();
    void show();
    void hide();
    // Builds the panel afresh (shown again if it was) after the notebook
    // was restored from a file.
    void rebuild();

signals:
    // The panel was just built, before it is first shown: the place to add
    // sections of its own to it.
    void built(NotebookPanel* panel);

private:
    MainWindow& m_window;
    Notebook& m_notebook;
    NotebookDialogs* m_dialogs;
    QString m_plotModule;
    QAction* m_action = nullptr;
    QPointer<NotebookPanel> m_panel;
};

}  // namespace rz47
