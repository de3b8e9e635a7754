#include "ui/window/main_window.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include "model/palette.h"
#include "ui/access/access_support.h"
#include "ui/access/access_zoom.h"
#include "ui/machine/control_table.h"
#include "ui/machine/gear_movie.h"
#include "ui/machine/lamp_pictures.h"
#include "ui/machine/machine_widgets.h"
#include "ui/machine/media_budget.h"
#include "ui/machine/menu_table.h"
#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

QStringList toQStrings(std::span<const std::string_view> texts)
{
    QStringList list;
    for (std::string_view text : texts)
        list << toQString(text);
    return list;
}

void setColour(QWidget* widget, QPalette::ColorRole role, QColor colour)
{
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
}

constexpr double kHintPoints = 10.5;

// Under the machine's area the desk keeps a strip for Bix to rest in with his
// balloon beside him, clear of every control: a seventh of the height, from
// half his drawn height (he is 200 pixels tall as drawn) to all of it.
int tutorStrip(int deskHeight) { return std::clamp(deskHeight / 7, 100, 200); }
// The room beside the drawing that holds Bix as drawn and his balloon.
constexpr int kTutorBeside = 440;

// The notebook takes the room the fitted drawing leaves, or the width it
// asks for when that is more, but never more than this share of the desk.
constexpr double kMostPanel = 0.6;

}  // namespace

MainWindow::MainWindow(Machine& machine, QString mediaFolder, TutorHooks* tutor, QWidget* parent)
    : QMainWindow(parent), m_machine(machine), m_mediaFolder(std::move(mediaFolder)), m_tutor(tutor)
{
    setObjectName(QStringLiteral("RZ47"));
    setWindowTitle(QStringLiteral("RZ47"));

    m_lampPictures = new LampPictures(m_mediaFolder, {}, this);
    buildMenus();
    buildCanvas();
    connectControls();
    const auto controlNamed = [this](std::string_view name) { return control(name); };
    m_access = new AccessSupport({*this, *m_client, *m_canvas, *m_drawn, controlNamed}, *m_menus);
    connect(m_access, &AccessSupport::zoomChanged, this, [this] {
        zoomSidePanel();
        layOutDesk();
    });
    connect(m_access, &AccessSupport::highContrastChosen, this, [this](bool high) {
        setHighContrast(high);
        emit highContrastChosen(high);
    });
    placeHintLine();
    render();

    // Not maximized, the window shows the drawing at its own size, Bix's
    // strip under it.
    const QRect drawing = drawingRect(1.0);
    int high = drawing.height();
    while (m_tutor && high - tutorStrip(high) < drawing.height())
        ++high;
    resize(drawing.width(), high + menuBar()->sizeHint().height());

    m_lampTimer.setInterval(1000);
    connect(&m_lampTimer, &QTimer::timeout, this, &MainWindow::tick);
    m_lampTimer.start();

    // Escape closes what lies open over or beside the machine. A menu open
    // or the menu bar in its keyboard mode takes the key for itself first.
    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("chiudi"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    addAction(close);
    connect(close, &QAction::triggered, this, &MainWindow::escape);

    // The pupil's first step is the level, and Tab goes on in the order of
    // the steps.
    m_combo2->setFocus();
}

MainWindow::~MainWindow() = default;

MoviePlayer* MainWindow::movie() const { return m_movie; }

void MainWindow::buildMenus()
{
    menuBar()->setNativeMenuBar(false);
    m_menus = std::make_unique<Menus>(*menuBar(), *this);
    m_menus->add(MenuPart::window);
    QAction* apri = m_menus->action(menu_name::apri);
    QAction* salva = m_menus->action(menu_name::salva);
    QAction* esci = m_menus->action(menu_name::esci);
    QAction* torna = m_menus->action(menu_name::tornaAlRecord);
    QAction* mostra = m_menus->action(menu_name::mostra);
    QAction* nascondi = m_menus->action(menu_name::nascondi);
    QAction* info = m_menus->action(menu_name::informazioni);

    connect(apri, &QAction::triggered, this, [this] {
        if (m_ended)
            return;
        m_machine.setControls(readControls());
        emit apriTriggered();
    });
    connect(salva, &QAction::triggered, this, [this] {
        if (m_ended)
            return;
        m_machine.setControls(readControls());
        emit salvaTriggered();
    });
    connect(torna, &QAction::triggered, this, [this] {
        if (m_ended)
            return;
        m_machine.setControls(readControls());
        emit tornaTriggered();
    });
    connect(esci, &QAction::triggered, this, &MainWindow::esci);
    connect(mostra, &QAction::triggered, this, [this] {
        if (m_tutor && !m_ended)
            m_tutor->showTutor();
    });
    connect(nascondi, &QAction::triggered, this, [this] {
        if (m_tutor && !m_ended)
            m_tutor->hideTutor();
    });
    connect(info, &QAction::triggered, this, [this] {
        if (!m_ended)
            m_frame->show();
    });
}

void MainWindow::buildCanvas()
{
    buildDesk();
    m_startPicture = readPicture(QDir(m_mediaFolder).filePath(QStringLiteral("stelle.gif")));
    for (const ControlRow& row : controlTable()) {
        QWidget* parent = m_canvas;
        if (!row.parent.empty())
            parent = m_controls.at(std::string(row.parent));
        else if (isDrawn(row.kind))
            parent = m_drawn;
        QWidget* widget = makeControl(row, parent);
        widget->setObjectName(toQString(row.name));
        m_controls.emplace(std::string(row.name), widget);
    }
    findControls();
    buildHintLine();
}

// The client area: the machine's area with the canvas and its drawn layer,
// and the strip kept for Bix under it.
void MainWindow::buildDesk()
{
    m_desk = new QWidget(this);
    m_desk->setObjectName(QStringLiteral("desk"));
    m_desk->installEventFilter(this);
    setCentralWidget(m_desk);
    auto* client = new QWidget(m_desk);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    setColour(client, QPalette::Window, toQColor(rz47::palette(Contrast::normal).windowBack));
    m_client = client;
    // Under the machine's area, the room kept for Bix: the window's red too.
    m_strip = new QWidget(m_desk);
    m_strip->setObjectName(QStringLiteral("tutorStrip"));
    m_strip->setAutoFillBackground(true);
    setColour(m_strip, QPalette::Window, toQColor(rz47::palette(Contrast::normal).windowBack));
    m_strip->hide();

    // The drawing is laid out again at the scale that fits the machine's
    // area (see layOutDesk()); until then at its own size.
    m_canvas = new QWidget(client);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setFixedSize(zoomedCanvasSize(1.0));
    m_canvas->move(0, 0);

    // Drawn items live on their own layer, created first, so that raising
    // one of them never lifts it over a windowed control.
    m_drawn = new QWidget(m_canvas);
    m_drawn->setObjectName(QStringLiteral("drawn"));
    m_drawn->setGeometry(m_canvas->rect());
    m_drawn->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// One control of the table as the widget of its kind, unnamed and unplaced.
QWidget* MainWindow::makeControl(const ControlRow& row, QWidget* parent)
{
    const QColor back = row.back ? toQColor(*row.back) : QColor();
    const QColor fore = row.fore ? toQColor(*row.fore) : QColor(Qt::black);
    const QString text = toQString(row.text);
    QWidget* widget = nullptr;

    switch (row.kind) {
    case ControlKind::shape: widget = new ShapeItem(back, row.fill == Fill::solid, fore, row.border, parent); break;
    case ControlKind::label: widget = new CaptionLabel(text, fore, parent); break;
    case ControlKind::picture: {
        auto* picture = new PictureBox(parent);
        if (text == QLatin1String("stelle.gif"))
            picture->setPicture(m_startPicture);
        else
            picture->load(QDir(m_mediaFolder).filePath(text));
        widget = picture;
        break;
    }
    case ControlKind::line: widget = new LineItem(fore, parent); break;
    case ControlKind::movie:
        m_movie = new GearMovie(m_mediaFolder, parent);
        widget = m_movie;
        break;
    case ControlKind::combo: {
        auto* combo = new TextCombo(toQStrings(row.entries), text, parent);
        combo->setBackColour(back);
        widget = combo;
        break;
    }
    case ControlKind::slider: widget = makeSlider(parent); break;
    case ControlKind::button: {
        auto* button = new FlatButton(text, back, parent);
        setColour(button, QPalette::Button, back);
        widget = button;
        break;
    }
    case ControlKind::frame: widget = new InfoFrame(text, back, parent); break;
    case ControlKind::textBox: {
        auto* box = new ClickTextBox(text, parent);
        setColour(box, QPalette::Base, back);
        setColour(box, QPalette::Text, fore);
        widget = box;
        break;
    }
    }
    return widget;
}

QWidget* MainWindow::makeSlider(QWidget* parent)
{
    auto* slider = new InputSlider(parent);
    slider->setRange(kInputRange.lowest, kInputRange.highest);
    slider->setSingleStep(kSliderSteps.single);
    slider->setPageStep(kSliderSteps.page);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(kSliderSteps.tick);
    // The slider is a box of its own on the black panel, in the
    // toolkit's face colour, so its ticks can be seen.
    slider->setAutoFillBackground(true);
    setColour(slider, QPalette::Window, slider->palette().color(QPalette::Button));
    return slider;
}

// The controls the window works with by name.
void MainWindow::findControls()
{
    const auto named = [this](std::string_view name) { return m_controls.at(std::string(name)); };
    m_out1 = static_cast<CaptionLabel*>(named(control_name::out1));
    m_out2 = static_cast<CaptionLabel*>(named(control_name::out2));
    m_in1 = static_cast<CaptionLabel*>(named(control_name::in1));
    m_combo1 = static_cast<TextCombo*>(named(control_name::Combo1));
    m_combo2 = static_cast<TextCombo*>(named(control_name::Combo2));
    m_slider = static_cast<InputSlider*>(named(control_name::Slider1));
    m_exp = static_cast<QPushButton*>(named(control_name::exp));
    m_cmbm = static_cast<QPushButton*>(named(control_name::cmbm));
    m_frame = static_cast<InfoFrame*>(named(control_name::Frame1));
    for (std::size_t i = 0; i < m_lamps.size(); ++i)
        m_lamps[i] = static_cast<PictureBox*>(named(control_name::lamps[i]));

    m_frame->hide();
}

void MainWindow::buildHintLine()
{
    // Not part of the drawing: a line the program writes to, on the drawn
    // layer so no windowed control is ever under it.
    m_hint = new QLabel(m_drawn);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColour(m_hint, QPalette::WindowText, toQColor(rz47::palette(Contrast::normal).hintText));
    m_canvas->installEventFilter(this);
    placeHintLine();
    m_lineClock.start();
    m_noticeTimer.setSingleShot(true);
    // Not a moment early: the line still holds the notice before its end.
    m_noticeTimer.setTimerType(Qt::PreciseTimer);
    m_noticeTimer.setInterval(static_cast<int>(kNoticeMs));
    connect(&m_noticeTimer, &QTimer::timeout, this, &MainWindow::showHintLine);
}

void MainWindow::connectControls()
{
    // Typing into Combo2 only changes the text that later readers (an
    // experiment, a save) see, and what the box shows of it.
    connect(m_combo2, &TextCombo::picked, this, [this] { raiseEvent(&Machine::combo2Click); });
    connect(m_combo2, &TextCombo::edited, this, [this] { raiseEvent(&Machine::combo2Change); });
    connect(m_combo1, &TextCombo::edited, this, [this] { raiseEvent(&Machine::combo1Change); });
    connect(m_combo1, &TextCombo::picked, this, [this] { raiseEvent(&Machine::combo1Click); });

    connect(m_slider, &QSlider::valueChanged, this, [this] {
        raiseEvent(&Machine::slider1Change);
        // A move by the arrow keys or the wheel sets the input as surely as
        // a click does; with the mouse held, the click comes at its release.
        if (!m_slider->mouseHeld())
            raiseEvent(&Machine::slider1Click);
    });
    connect(m_slider, &InputSlider::clicked, this, [this] { raiseEvent(&Machine::slider1Click); });
    connect(m_slider, &InputSlider::mouseMoved, this, [this] { raiseEvent(&Machine::slider1MouseMove); });

    connect(m_exp, &QPushButton::clicked, this, [this] { raiseEvent(&Machine::expClick); });
    // The cmbm button reads no control.
    connect(m_cmbm, &QPushButton::clicked, this,
            [this] { raiseEvent([](Machine& machine, const Controls&) { machine.cmbmClick(); }); });

    auto* closeBox = static_cast<ClickTextBox*>(m_controls.at(std::string(control_name::Text1)));
    connect(closeBox, &ClickTextBox::clicked, this, [this] {
        if (!m_ended)
            hideInfo();
    });
}

QWidget* MainWindow::control(std::string_view name) const
{
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second;
}

Controls MainWindow::readControls() const
{
    return Controls{m_combo2->currentText().toStdString(), m_combo1->currentText().toStdString(), m_slider->value()};
}

void MainWindow::setHighContrast(bool high)
{
    if (m_ended)
        return;
    m_machine.setContrast(high ? Contrast::high : Contrast::normal);
    m_access->showHighContrast(high);
    applyFixedColours();
    render();
}

void MainWindow::applyFixedColours()
{
    // Every colour some palette changes: the palette's own where it has
    // one, else the control table's.
    const Palette& now = rz47::palette(m_machine.screen().contrast);
    setColour(m_client, QPalette::Window, toQColor(now.windowBack));
    setColour(m_strip, QPalette::Window, toQColor(now.windowBack));
    setColour(m_hint, QPalette::WindowText, toQColor(now.hintText));
    for (const Palette::Fixed& changed : rz47::palette(Contrast::high).fixed) {
        const ControlRow* row = findControl(changed.control);
        QWidget* widget = control(changed.control);
        if (!row || !widget)
            continue;
        std::optional<Rgb> back = row->back, fore = row->fore;
        for (const Palette::Fixed& own : now.fixed)
            if (own.control == changed.control) {
                if (own.back)
                    back = own.back;
                if (own.fore)
                    fore = own.fore;
            }
        if (auto* shape = qobject_cast<ShapeItem*>(widget); shape && back)
            shape->setFill(toQColor(*back));
        else if (auto* label = qobject_cast<CaptionLabel*>(widget); label && fore)
            label->setColour(toQColor(*fore));
        else if (auto* button = qobject_cast<FlatButton*>(widget); button && fore)
            button->setTextColour(toQColor(*fore));
        else if (auto* box = qobject_cast<ClickTextBox*>(widget); box && fore)
            setColour(box, QPalette::Text, toQColor(*fore));
    }
}

void MainWindow::placeHintLine()
{
    const double scale = m_access ? m_access->scale() : 1.0;
    const QRect box = zoomedRect(kHintLine, scale);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPointSizeF(kHintPoints * scale);
    m_hint->setFont(font);
    // Zoomed, the machine's area keeps the line where it shows it.
    if (m_access && m_access->scroller())
        m_access->scroller()->setLine(m_hint, box);
    else
        m_hint->setGeometry(box);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The canvas is resized by a new scale only.
    if (watched == m_canvas && type == QEvent::Resize && m_hint)
        placeHintLine();
    if (watched == m_desk && type == QEvent::Resize)
        layOutDesk();
    if (watched == m_sidePanel && (type == QEvent::ShowToParent || type == QEvent::HideToParent))
        layOutDesk();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setSidePanel(QWidget* panel)
{
    if (m_sidePanel)
        m_sidePanel->removeEventFilter(this);
    m_sidePanel = panel;
    if (panel) {
        const bool hidden = panel->isHidden();
        panel->setParent(m_desk);
        panel->setVisible(!hidden);
        panel->installEventFilter(this);
        m_panelPoints = panel->font().pointSizeF();
        zoomSidePanel();
    }
    layOutDesk();
}

void MainWindow::zoomSidePanel()
{
    if (!m_sidePanel || !m_access || m_panelPoints <= 0)
        return;
    QFont font = m_sidePanel->font();
    font.setPointSizeF(m_panelPoints * m_access->zoom() / 100.0);
    m_sidePanel->setFont(font);
}

void MainWindow::showSidePanel()
{
    if (!m_sidePanel)
        return;
    layOutDesk(true);
    m_sidePanel->show();
}

void MainWindow::layOutDesk() { layOutDesk(m_sidePanel && !m_sidePanel->isHidden()); }

void MainWindow::layOutDesk(bool panelShown)
{
    if (!m_desk || !m_client || !m_canvas || !m_access)
        return;
    const QSize all = m_desk->size();
    panelShown = panelShown && m_sidePanel;
    // The width of the machine's area when it is `high` pixels high: all of
    // the desk, or what the notebook leaves, which is the room beside the
    // drawing fitted to that height, or the width the notebook asks for.
    const auto machineWidth = [&](int high) {
        if (!panelShown)
            return all.width();
        const QRect drawing = drawingRect(1.0);
        const int fitted = static_cast<int>(std::floor(double(drawing.width()) * high / drawing.height()));
        const int least = m_sidePanel->minimumWidth();
        const int most = std::max(least, static_cast<int>(all.width() * kMostPanel));
        const int panel = std::clamp(std::max(all.width() - fitted, m_sidePanel->sizeHint().width()), least, most);
        return std::max(0, all.width() - panel);
    };
    // Bix stands beside the drawing where it leaves him room enough, else in
    // a strip kept for him under it. The drawing is fitted to the room above
    // the strip; zoomed, it may fill the room beside it, and the strip then
    // takes the bottom of the view, the fitted size staying as it was.
    const int strip = m_tutor ? std::min(tutorStrip(all.height()), all.height() / 3) : 0;
    const auto leavesNoRoom = [](int width, double scale) {
        return width - drawingRect(scale).width() < kTutorBeside;
    };
    int high = all.height();
    int machine = machineWidth(high);
    if (strip > 0 && leavesNoRoom(machine, fittedScale(QSize(machine, high)))) {
        high -= strip;
        machine = machineWidth(high);
    }
    const double fit = fittedScale(QSize(machine, high));
    int shown = high;
    if (strip > 0 && shown == all.height() && leavesNoRoom(machine, fit * m_access->zoom() / 100.0))
        shown -= strip;
    m_client->setGeometry(0, 0, machine, shown);
    m_strip->setGeometry(0, shown, machine, all.height() - shown);
    m_strip->setVisible(shown < all.height());
    if (panelShown)
        m_sidePanel->setGeometry(machine, 0, all.width() - machine, all.height());
    m_access->setFittedScale(fit);
    emit drawingMoved();
}

std::vector<QRect> MainWindow::coveredAreas() const
{
    std::vector<QRect> covered;
    const auto global = [](const QWidget* w, const QRect& r) { return QRect(w->mapToGlobal(r.topLeft()), r.size()); };
    if (menuBar()->isVisible())
        covered.push_back(global(menuBar(), menuBar()->rect()));
    // The drawing, as much of it as its area shows; the info panel lies in it.
    const QRect shown = global(m_client, m_client->rect());
    const QRect drawing = global(m_canvas, drawingRect(m_access->scale())).intersected(shown);
    if (!drawing.isEmpty())
        covered.push_back(drawing);
    // The bars that scroll a drawing larger than its area.
    for (const QScrollBar* bar : m_client->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            covered.push_back(global(bar, bar->rect()));
    if (m_sidePanel && m_sidePanel->isVisible())
        covered.push_back(global(m_sidePanel, m_sidePanel->rect()));
    return covered;
}

void MainWindow::escape()
{
    if (m_ended)
        return;
    // The nearer of the two first: the info panel lies over the machine.
    if (m_frame->isVisible()) {
        hideInfo();
        return;
    }
    if (m_sidePanel && !m_sidePanel->isHidden()) {
        const bool hadFocus = m_sidePanel->isAncestorOf(QApplication::focusWidget());
        m_sidePanel->hide();
        if (hadFocus)
            m_exp->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::hideInfo()
{
    // The focus on the panel's close box goes back to the machine, not on
    // to whatever follows the box.
    const bool hadFocus = m_frame->isAncestorOf(QApplication::focusWidget());
    m_frame->hide();
    if (hadFocus)
        m_exp->setFocus(Qt::OtherFocusReason);
}

void MainWindow::pressExperiment()
{
    if (!m_ended)
        m_exp->click();
}

void MainWindow::showNotice(const QString& text)
{
    if (m_ended)
        return;
    m_hintLine.showNotice(text.toStdString(), m_lineClock.elapsed());
    m_noticeTimer.start();
    showHintLine();
}

void MainWindow::showHintLine()
{
    const QString line = QString::fromUtf8(m_hintLine.text(m_machine.screen().hint, m_lineClock.elapsed()));
    if (m_hint->text() == line)
        return;
    m_hint->setText(line);
    // Another text may take another number of lines.
    if (m_access && m_access->scroller())
        m_access->scroller()->refresh();
}

void MainWindow::raiseEvent(const std::function<void(Machine&, const Controls&)>& handler)
{
    // Drawing the screen data sets texts and values on the controls; what the
    // program sets is no event of the pupil's. The machine handles one event
    // at a time, to its end.
    if (m_rendering || m_ended)
        return;
    // The pupil has moved on: an earlier notice is old news.
    m_hintLine.pupilActed();
    std::invoke(handler, m_machine, readControls());
    render();
}

void MainWindow::render()
{
    if (m_ended)
        return;
    const bool nested = m_rendering;
    m_rendering = true;
    const Screen& screen = m_machine.screen();

    m_out1->setText(QString::fromStdString(screen.out1));
    m_out1->setColour(toQColor(screen.out1Colour));
    m_out2->setText(QString::fromStdString(screen.out2));
    m_out2->setColour(toQColor(screen.out2Colour));
    m_in1->setText(QString::fromStdString(screen.in1));
    m_in1->setColour(toQColor(screen.in1Colour));
    showHintLine();

    m_combo2->showText(QString::fromStdString(screen.level));
    m_combo1->showText(QString::fromStdString(screen.gear));
    m_combo1->setBackColour(toQColor(screen.combo1Back));
    m_combo2->setBackColour(toQColor(screen.combo2Back));
    m_combo1->setTextColour(toQColor(screen.combo1Text));
    m_combo2->setTextColour(toQColor(screen.combo2Text));
    m_combo2->setUnlisted(screen.levelUnlisted);
    m_combo1->setUnlisted(screen.gearUnlisted);

    // Which machine is on: a record's, named in the title, or the pupil's
    // own; the way back to a record left is open only then.
    const QString title = screen.machineName.empty()
                              ? QStringLiteral("RZ47")
                              : QStringLiteral("RZ47 — %1").arg(QString::fromStdString(screen.machineName));
    if (windowTitle() != title)
        setWindowTitle(title);
    if (QAction* torna = m_menus->action(menu_name::tornaAlRecord))
        torna->setEnabled(!screen.leftRecord.empty());

    if (m_slider->value() != screen.slider)
        m_slider->setValue(screen.slider);

    renderLamps(false);
    if (m_access)
        m_access->captionsShown();
    m_rendering = nested;
}

void MainWindow::tick()
{
    if (m_ended)
        return;
    m_machine.timer1Tick();
    const bool nested = m_rendering;
    m_rendering = true;
    renderLamps(true);
    m_rendering = nested;
}

void MainWindow::renderLamps(bool reload)
{
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        const std::string& name = m_machine.screen().lamps[i];
        if (!reload && name == m_lampShown[i])
            continue;
        showLamp(i, name);
    }
}

void MainWindow::showLamp(std::size_t index, const std::string& fileName)
{
    m_lampShown[index] = fileName;
    if (fileName.empty())
        m_lamps[index]->setPicture(m_startPicture);
    else
        m_lamps[index]->setPicture(m_lampPictures->picture(QString::fromStdString(fileName)));
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_startedUp && !m_ended)
        startUp();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The displays come to the front as the window is first shown, so its
    // first frame already carries them; the rest of the start-up sequence
    // waits for the window's activation, after that frame.
    if (!m_displaysRaised && !event->spontaneous()) {
        m_displaysRaised = true;
        raiseDisplays();
    }
}

void MainWindow::startUp()
{
    m_startedUp = true;
    if (!m_displaysRaised) {
        m_displaysRaised = true;
        raiseDisplays();
    }
    m_machine.startMachine();
    if (m_tutor) {
        m_tutor->loadTutor();
        m_tutor->introduceTutor();
    }
    render();
    emit startUpDone();
}

void MainWindow::raiseDisplays()
{
    for (std::string_view name : raisedAtStartUp())
        m_controls.at(std::string(name))->raise();
}

void MainWindow::esci()
{
    if (m_ended)
        return;
    // Nothing is asked and nothing saved; from here on no event reaches the
    // machine.
    m_ended = true;
    m_lampTimer.stop();
    QCoreApplication::exit(0);
}

}  // namespace rz47
