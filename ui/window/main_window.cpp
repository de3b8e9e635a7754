#include "ui/window/main_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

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

// The line under the machine, in the margin below the footer: as wide as the
// machine's outline, room for two lines of text.
constexpr TwipRect kHintLine{720, 7935, 10335, 600};
constexpr double kHintPoints = 10.5;
constexpr int kNoticeMs = 12000;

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
    connect(m_access, &AccessSupport::highContrastChosen, this, [this](bool high) {
        setHighContrast(high);
        emit highContrastChosen(high);
    });
    render();

    const QRect restored = pixelRect(kRestoredClientArea);
    resize(restored.width(), restored.height() + menuBar()->sizeHint().height());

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
    QAction* apri = m_menus->action("apri");
    QAction* salva = m_menus->action("salva");
    QAction* esci = m_menus->action("esci");
    QAction* torna = m_menus->action("torna al record");
    QAction* mostra = m_menus->action("Mostra");
    QAction* nascondi = m_menus->action("Nascondi");
    QAction* info = m_menus->action("Informazioni");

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
    m_desk = new QWidget(this);
    m_desk->setObjectName(QStringLiteral("desk"));
    m_desk->installEventFilter(this);
    setCentralWidget(m_desk);
    auto* client = new QWidget(m_desk);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    setColour(client, QPalette::Window, toQColor(rz47::palette(Contrast::normal).windowBack));
    m_client = client;

    // The drawing never re-lays out: a window smaller than the machine
    // simply shows less of it.
    m_canvas = new QWidget(client);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setFixedSize(zoomedCanvasSize(kZoomNormal));
    m_canvas->move(0, 0);

    // Drawn items live on their own layer, created first, so that raising
    // one of them never lifts it over a windowed control.
    m_drawn = new QWidget(m_canvas);
    m_drawn->setObjectName(QStringLiteral("drawn"));
    m_drawn->setGeometry(m_canvas->rect());
    m_drawn->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_startPicture = readPicture(QDir(m_mediaFolder).filePath(QStringLiteral("stelle.gif")));

    for (const ControlRow& row : controlTable()) {
        QWidget* parent = m_canvas;
        if (!row.parent.empty())
            parent = m_controls.at(std::string(row.parent));
        else if (isDrawn(row.kind))
            parent = m_drawn;

        const QColor back = row.back ? toQColor(*row.back) : QColor();
        const QColor fore = row.fore ? toQColor(*row.fore) : QColor(Qt::black);
        const QString text = toQString(row.text);
        QWidget* widget = nullptr;

        switch (row.kind) {
        case ControlKind::shape: widget = new ShapeItem(back, row.fill == Fill::solid, fore, row.border, parent); break;
        case ControlKind::label: widget = new CaptionLabel(text, fore, controlFont(row), parent); break;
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
        case ControlKind::slider: {
            auto* slider = new InputSlider(parent);
            slider->setRange(0, 50);
            slider->setSingleStep(1);
            slider->setPageStep(5);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(5);
            // The slider is a box of its own on the black panel, in the
            // toolkit's face colour, so its ticks can be seen.
            slider->setAutoFillBackground(true);
            setColour(slider, QPalette::Window, slider->palette().color(QPalette::Button));
            widget = slider;
            break;
        }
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

        widget->setObjectName(toQString(row.name));
        placeControl(*widget, row, kZoomNormal);
        m_controls.emplace(std::string(row.name), widget);
    }

    m_out1 = static_cast<CaptionLabel*>(m_controls.at("out1"));
    m_out2 = static_cast<CaptionLabel*>(m_controls.at("out2"));
    m_in1 = static_cast<CaptionLabel*>(m_controls.at("in1"));
    m_combo1 = static_cast<TextCombo*>(m_controls.at("Combo1"));
    m_combo2 = static_cast<TextCombo*>(m_controls.at("Combo2"));
    m_slider = static_cast<InputSlider*>(m_controls.at("Slider1"));
    m_exp = static_cast<QPushButton*>(m_controls.at("exp"));
    m_cmbm = static_cast<QPushButton*>(m_controls.at("cmbm"));
    m_frame = static_cast<InfoFrame*>(m_controls.at("Frame1"));
    for (std::size_t i = 0; i < m_lamps.size(); ++i)
        m_lamps[i] = static_cast<PictureBox*>(m_controls.at("Image" + std::to_string(i + 1)));

    m_frame->hide();

    // Not part of the drawing: a line the program writes to, on the drawn
    // layer so no windowed control is ever under it.
    m_hint = new QLabel(m_drawn);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColour(m_hint, QPalette::WindowText, toQColor(rz47::palette(Contrast::normal).hintText));
    m_canvas->installEventFilter(this);
    placeHintLine();
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(kNoticeMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.clear();
        render();
    });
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

    auto* closeBox = static_cast<ClickTextBox*>(m_controls.at("Text1"));
    connect(closeBox, &ClickTextBox::clicked, this, [this] {
        if (!m_ended)
            m_frame->hide();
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
    const Palette& now = rz47::palette(m_machine.screen.contrast);
    setColour(m_client, QPalette::Window, toQColor(now.windowBack));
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
    const int percent = m_access ? m_access->zoom() : kZoomNormal;
    const QRect box = zoomedRect(kHintLine, percent);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPointSizeF(kHintPoints * percent / 100.0);
    m_hint->setFont(font);
    m_hint->setGeometry(box);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The canvas is resized by a zoom only.
    if (watched == m_canvas && type == QEvent::Resize && m_hint) {
        placeHintLine();
        layOutDesk();
    }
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
    }
    layOutDesk();
}

void MainWindow::layOutDesk()
{
    if (!m_desk || !m_client || !m_canvas)
        return;
    const QSize all = m_desk->size();
    if (!m_sidePanel || m_sidePanel->isHidden()) {
        m_client->setGeometry(0, 0, all.width(), all.height());
        return;
    }
    // The panel's own minimum width, not its layout's: what its contents
    // would like must never take the drawing's room.
    const int least = m_sidePanel->minimumWidth();
    const int machine = std::clamp(m_canvas->width(), 0, std::max(0, all.width() - least));
    m_client->setGeometry(0, 0, machine, all.height());
    m_sidePanel->setGeometry(machine, 0, all.width() - machine, all.height());
}

void MainWindow::escape()
{
    if (m_ended)
        return;
    // The nearer of the two first: the info panel lies over the machine.
    if (m_frame->isVisible()) {
        m_frame->hide();
        return;
    }
    if (m_sidePanel && !m_sidePanel->isHidden()) {
        const bool hadFocus = m_sidePanel->isAncestorOf(QApplication::focusWidget());
        m_sidePanel->hide();
        if (hadFocus)
            m_exp->setFocus(Qt::OtherFocusReason);
    }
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
    m_notice = text;
    m_noticeTimer.start();
    m_hint->setText(text);
}

void MainWindow::raiseEvent(const std::function<void(Machine&, const Controls&)>& handler)
{
    // Drawing the screen data sets texts and values on the controls; what the
    // program sets is no event of the pupil's. The machine handles one event
    // at a time, to its end.
    if (m_rendering || m_ended)
        return;
    // The pupil has moved on: an earlier notice is old news.
    m_notice.clear();
    std::invoke(handler, m_machine, readControls());
    render();
}

void MainWindow::render()
{
    if (m_ended)
        return;
    const bool nested = m_rendering;
    m_rendering = true;
    const Screen& screen = m_machine.screen;

    m_out1->setText(QString::fromStdString(screen.out1));
    m_out1->setColour(toQColor(screen.out1Colour));
    m_out2->setText(QString::fromStdString(screen.out2));
    m_out2->setColour(toQColor(screen.out2Colour));
    m_in1->setText(QString::fromStdString(screen.in1));
    m_in1->setColour(toQColor(screen.in1Colour));
    m_hint->setText(screen.hint.empty() ? m_notice : QString::fromStdString(screen.hint));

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
    if (QAction* torna = m_menus->action("torna al record"))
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
        const std::string& name = m_machine.screen.lamps[i];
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

void MainWindow::startUp()
{
    m_startedUp = true;
    raiseDisplays();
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
    emit esciTriggered();
    QCoreApplication::exit(0);
}

}  // namespace rz47
