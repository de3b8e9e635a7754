#include "ui/notebook/notebook_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "notebook/notebook_csv.h"
#include "model/machine_state.h"
#include "notebook/notebook_plot.h"
#include "ui/notebook/model_editor.h"
#include "ui/notebook/notebook_file.h"
#include "ui/notebook/notebook_plot_area.h"
#include "ui/notebook/notebook_table_model.h"
#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

// The panel's parts inside its scroll area. The area makes them as high as
// they ask for at its width, and a layout asks for its parts' preferred
// heights: these fill the room, and only their least heights make the panel
// scroll.
class ScrolledParts : public QWidget {
public:
    int heightForWidth(int width) const override
    {
        const int least = layout()->minimumHeightForWidth(width);
        return least >= 0 ? least : minimumSizeHint().height();
    }
};

// The table's cells as the style draws them, but a section's heading, which
// spans the whole row, wraps onto as many lines as it needs instead of
// being cut short: the rows of experiments keep one line each.
class HeadingDelegate : public QStyledItemDelegate {
public:
    HeadingDelegate(const NotebookTableModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_model.isHeading(index.row())) {
            option->features |= QStyleOptionViewItem::WrapText;
            option->textElideMode = Qt::ElideNone;
        }
    }

private:
    const NotebookTableModel& m_model;
};

// The table of experiments. A resized row or column is repainted at once
// while the table has not been painted yet: Qt's own way waits for a timer
// and then, the headings' spans making it take all of the table, paints the
// whole table again. At the first show the last column stretches to the
// width the panel gets and the headings' rows take the height their words
// need at that width, so every open painted the table twice.
class ExperimentsTable : public QTableView {
public:
    explicit ExperimentsTable(QWidget* parent) : QTableView(parent)
    {
        // QTableView connects them by name.
        disconnect(horizontalHeader(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
        disconnect(verticalHeader(), SIGNAL(sectionResized(int, int, int)), this, SLOT(rowResized(int, int, int)));
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int before, int now) {
            if (m_painted)
                columnResized(column, before, now);
            else
                resizedUnpainted();
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int before, int now) {
            if (m_painted)
                rowResized(row, before, now);
            else
                resizedUnpainted();
        });
    }

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return QTableView::viewportEvent(event);
    }

private:
    void resizedUnpainted()
    {
        updateGeometries();
        viewport()->update();
    }

    bool m_painted = false;
};

}  // namespace

namespace {

const QString kFieldTip = QStringLiteral("Il valore che ti aspetti: un numero intero oppure «impossibile». "
                                         "Puoi anche lasciarlo vuoto. Invio fa l'esperimento.");
const QString kInvalidTip = QStringLiteral("Scrivi un numero intero oppure «impossibile»: "
                                           "così com'è questa previsione non viene contata.");
const QString kInvalidStyle = QStringLiteral("QLineEdit { border: 2px solid #c0392b; border-radius: 3px; "
                                             "background: #fdecea; padding: 2px; }");
const QString kFactsStyle = QStringLiteral("QLabel { background: #f4f1e6; color: #3d3a2e; border: 1px solid #ddd6bd; "
                                           "border-radius: 4px; padding: 4px; }");
const QString kMissedStyle = QStringLiteral("QLabel { background: #fbe4e1; color: #7a1d12; border: 1px solid #e3a59c; "
                                            "border-radius: 4px; padding: 4px; }");

// Below this width the table leaves out the level and gear columns: within
// a section they never change, and the section's heading names them.
constexpr int kNarrowTable = 640;
// Below this width the table and the plot take turns, in tabs, and the
// prediction hint stays in the fields' tooltips.
constexpr int kTabbed = 420;
// The rows the table keeps in sight however big its font.
constexpr int kLeastRowsShown = 4;

}  // namespace

const std::array<const char*, 8>& NotebookPanel::columnTitles() { return NotebookTableModel::columnTitles(); }

NotebookPanel::NotebookPanel(Notebook& model, QWidget* parent, NotebookDialogs* dialogs, QString plotModule)
    : QWidget(parent), m_model(model), m_dialogs(dialogs), m_plotModule(std::move(plotModule))
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtNotebookDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    setObjectName(QStringLiteral("quaderno"));
    setWindowTitle(QStringLiteral("quaderno"));
    setAccessibleName(QStringLiteral("quaderno"));
    setAutoFillBackground(true);
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (m_folder.isEmpty() || !QDir(m_folder).exists())
        m_folder = QDir::homePath();

    // The order the widgets are made in is the default order of Tab: the
    // steps keep it.
    QGroupBox* predictions = buildPredictions();
    buildFacts();
    buildTable();
    buildViews();
    QHBoxLayout* buttons = buildFileButtons();
    m_modelEditor = new ModelEditor(m_model, this, m_dialogs);

    // Zoomed far on a small screen the panel's parts need more height than
    // the window has: they keep their least sizes and the panel scrolls,
    // following the focus to each control Tab or a click brings it to.
    auto* content = new ScrolledParts;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->addWidget(m_modelEditor);
    m_layout->addWidget(predictions);
    m_layout->addWidget(m_streak);
    m_layout->addWidget(m_facts);
    m_layout->addWidget(m_views, 1);
    m_layout->addLayout(buttons);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("panelScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Across, the parts share the panel's width as they would unscrolled.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from part to part, never to the scrolling itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(content);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_scroll);
    // The whole control with some air around it, where it fits, not only
    // its cursor: for the table that would be its current row, and the rest
    // could stay out of sight.
    connect(qApp, &QApplication::focusChanged, m_scroll, [this](QWidget*, QWidget* now) {
        if (!now || !m_scroll->widget()->isAncestorOf(now))
            return;
        const QRect box(now->mapTo(m_scroll->widget(), QPoint(0, 0)), now->size());
        const int air = std::clamp((m_scroll->viewport()->height() - box.height()) / 2, 0, 50);
        m_scroll->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + 1, box.height() / 2 + air);
    });

    setMinimumWidth(220);
    // The lengths first: the columns are fitted once, to the rows already
    // there.
    noteLengths();
    fitColumns();
    m_model.addListener(this);
    m_rowsSeen = m_model.rowCount();
    m_plotted = m_model.sections().size() - 1;
    refreshFacts();
}

QGroupBox* NotebookPanel::buildPredictions()
{
    auto* predictionsBox = new QGroupBox(QStringLiteral("Previsioni"), this);
    auto* grid = new QGridLayout(predictionsBox);
    for (std::size_t i = 0; i < kOutputs; ++i) {
        const int row = static_cast<int>(i);
        auto* label = new QLabel(QStringLiteral("uscita %1:").arg(i + 1), predictionsBox);
        auto* field = new QLineEdit(predictionsBox);
        field->setObjectName(QStringLiteral("prediction%1").arg(i + 1));
        field->setAccessibleName(QStringLiteral("previsione %1").arg(i + 1));
        field->setPlaceholderText(QStringLiteral("numero o impossibile"));
        field->setToolTip(kFieldTip);
        field->setMaxLength(24);
        field->setMinimumWidth(90);
        label->setBuddy(field);
        connect(field, &QLineEdit::textChanged, this, [this, i] { predictionEdited(i); });
        connect(field, &QLineEdit::returnPressed, this, [this] {
            emit experimentRequested();
            // The next predictions start from the first output.
            m_predictions[0]->setFocus(Qt::OtherFocusReason);
        });
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        m_predictions[i] = field;
    }
    m_hint = new QLabel(QStringLiteral("Scrivile prima del prossimo esperimento, poi premi «esperimento» "
                                       "o Invio qui: il quaderno segna ✓ o ✗ accanto a ogni uscita."),
                        predictionsBox);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #555;"));
    grid->addWidget(m_hint, static_cast<int>(kOutputs), 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return predictionsBox;
}

void NotebookPanel::buildFacts()
{
    m_streak = new QLabel(this);
    m_streak->setObjectName(QStringLiteral("streak"));
    QFont bold = m_streak->font();
    bold.setBold(true);
    m_streak->setFont(bold);
    m_facts = new QLabel(this);
    m_facts->setObjectName(QStringLiteral("facts"));
    m_facts->setWordWrap(true);
}

void NotebookPanel::buildTable()
{
    m_tableModel = new NotebookTableModel(m_model, this);
    m_table = new ExperimentsTable(this);
    m_table->setObjectName(QStringLiteral("experiments"));
    m_table->verticalHeader()->hide();
    // Every row as high as the first: the view never measures the others.
    // Their height is set before the rows come: set afterwards, the header
    // resizes every row one by one, and the view repaints for each.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(lineHeight());
    m_table->setModel(m_tableModel);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows walk the rows; Tab leaves the table in one step.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setItemDelegate(new HeadingDelegate(*m_tableModel, m_table));
    for (int row : m_tableModel->headingRows())
        m_table->setSpan(row, 0, 1, NotebookTableModel::colCount);
    connect(m_tableModel, &NotebookTableModel::headingInserted, this, [this](int row) {
        m_table->setSpan(row, 0, 1, NotebookTableModel::colCount);
        fitHeading(row);
    });
    // A heading's text changes while its section has no rows yet (its cause
    // may still change), and its room with the columns' widths.
    connect(m_tableModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    if (m_tableModel->isHeading(row))
                        fitHeading(row);
            });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitHeadings(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { rowPicked(now.row()); });
    // The table keeps to its newest row while the pupil leaves it there:
    // through new rows and through the panel's parts opening above it.
    QScrollBar* rows = m_table->verticalScrollBar();
    connect(rows, &QScrollBar::valueChanged, this, [this, rows](int value) {
        if (!m_keepingToNewest)
            m_atNewest = value == rows->maximum();
    });
    connect(rows, &QScrollBar::rangeChanged, this, [this, rows](int, int maximum) {
        if (!m_atNewest)
            return;
        m_keepingToNewest = true;
        rows->setValue(maximum);
        m_keepingToNewest = false;
    });
}

void NotebookPanel::buildViews()
{
    // The table over the plot, or the two in tabs where the panel is narrow;
    // the plot joins on the first show.
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setChildrenCollapsible(false);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // A tab's page is laid out before it is shown: the plot stands where it
    // will be painted as soon as its tab is picked, and its second chart
    // joins it in that same frame.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_plot && m_tabs->currentWidget() == m_plot)
            m_plot->placed();
    });
    m_views = new QStackedWidget(this);
    m_views->addWidget(m_splitter);
    m_views->addWidget(m_tabs);
    arrange();
}

QHBoxLayout* NotebookPanel::buildFileButtons()
{
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_exportButton = new QPushButton(QStringLiteral("esporta CSV"), this);
    m_plotButton = new QPushButton(QStringLiteral("salva grafico"), this);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(m_plotButton, &QPushButton::clicked, this, [this] { savePlot(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_plotButton);
    return buttons;
}

NotebookPanel::~NotebookPanel() { m_model.removeListener(this); }

void NotebookPanel::addSection(QWidget* section) { m_layout->insertWidget(m_layout->indexOf(m_views), section); }

namespace {

// Characters of a number's text.
int lengthOf(long long value)
{
    int length = value < 0 ? 2 : 1;
    for (value /= 10; value != 0; value /= 10)
        ++length;
    return length;
}

}  // namespace

bool NotebookPanel::noteLengths()
{
    // Only the last section grows, and only at its end.
    const auto& sections = m_model.sections();
    bool longer = false;
    const auto note = [&longer](int& longest, int length) {
        if (length > longest) {
            longest = length;
            longer = true;
        }
    };
    for (; m_lengthsSeen.section < sections.size(); ++m_lengthsSeen.section, m_lengthsSeen.row = 0) {
        const auto& rows = sections[m_lengthsSeen.section].rows;
        for (; m_lengthsSeen.row < rows.size(); ++m_lengthsSeen.row) {
            const NotebookRow& row = rows[m_lengthsSeen.row];
            for (std::size_t i = 0; i < kOutputs; ++i) {
                const std::string& shown = i == 0 ? row.record.out1 : row.record.out2;
                if (shown != kImpossible)
                    note(m_outputLengths[i], static_cast<int>(shown.size()));
                if (row.predictions[i] && !row.predictions[i]->impossible)
                    note(m_predictionLengths[i], lengthOf(row.predictions[i]->value));
            }
        }
        if (m_lengthsSeen.section + 1 == sections.size())
            break;
    }
    return longer;
}

void NotebookPanel::fitColumns()
{
    // Widths from the font, at each change of it, for the widest text a
    // column holds: the experiment's number as far as the machine counts,
    // the outputs and predictions as long as the longest of the notebook
    // (noteLengths). Measuring the cells would cost a pass over every row at
    // each experiment. The advances are fractional: at a zoomed point size a
    // digit rounded to whole pixels is narrower than it is laid out, and a
    // number of many digits would pass its column by a few pixels.
    const QFontMetricsF metrics(m_table->font());
    QFont italic = m_table->font();
    italic.setItalic(true);
    const QFontMetricsF italicMetrics(italic);
    const QFontMetricsF titleMetrics(m_table->horizontalHeader()->font());
    // The margins the style leaves around a cell's text and a title's, and
    // a little air.
    QStyle* style = m_table->style();
    const int cellRoom = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 2;
    const int titleRoom = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_table->horizontalHeader()) + 2;
    // A number of `length` characters, a sign among them, each no wider
    // than the widest digit.
    qreal digit = metrics.horizontalAdvance(QLatin1Char('-'));
    for (char d = '0'; d <= '9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(d)));
    const auto numberWidth = [&](int length) { return length * digit; };
    const QString impossible = toQString(kImpossible);
    qreal mark = 0;
    for (Verdict verdict : {Verdict::right, Verdict::wrong})
        mark = std::max(mark, metrics.horizontalAdvance(QString::fromUtf8(verdictMark(verdict))));
    // A column is as wide as its widest cell or its title, whichever is more.
    const auto widthOf = [&](int c, const QString& title) {
        qreal cell = numberWidth(3);
        if (c == NotebookTableModel::colNumber)
            cell = numberWidth(lengthOf(std::numeric_limits<decltype(MachineState::experimentCount)>::max()));
        else if (c == NotebookTableModel::colInput)
            cell = numberWidth(std::max(lengthOf(kInputRange.lowest), lengthOf(kInputRange.highest)));
        else if (c == NotebookTableModel::colLevel || c == NotebookTableModel::colGear)
            cell = metrics.horizontalAdvance(QStringLiteral("ingranaggi"));
        for (std::size_t i = 0; i < kOutputs; ++i) {
            if (c == (i == 0 ? NotebookTableModel::colOut1 : NotebookTableModel::colOut2))
                cell = std::max(italicMetrics.horizontalAdvance(impossible), numberWidth(m_outputLengths[i]));
            else if (c == (i == 0 ? NotebookTableModel::colPrediction1 : NotebookTableModel::colPrediction2))
                cell = std::max(metrics.horizontalAdvance(impossible),
                                numberWidth(std::max(m_outputLengths[i], m_predictionLengths[i]))) +
                       mark;
        }
        return std::max(static_cast<int>(std::ceil(cell)) + cellRoom,
                        static_cast<int>(std::ceil(titleMetrics.horizontalAdvance(title))) + titleRoom);
    };
    const bool shortTitles = width() < kNarrowTable;
    int narrow = 0;
    for (int c = 0; c < NotebookTableModel::colCount; ++c) {
        const QString title = QString::fromUtf8(columnTitles()[static_cast<std::size_t>(c)]);
        m_table->setColumnWidth(c, widthOf(c, shortTitles ? NotebookTableModel::shortTitle(c) : title));
        if (c != NotebookTableModel::colLevel && c != NotebookTableModel::colGear)
            narrow += widthOf(c, NotebookTableModel::shortTitle(c));
    }
    if (m_table->verticalHeader()->defaultSectionSize() != lineHeight())
        m_table->verticalHeader()->setDefaultSectionSize(lineHeight());
    // A few rows in sight at any zoom, under the titles and over the
    // sideways bar that wide columns bring: where the window has not the
    // room the panel scrolls instead of squeezing the table to a row.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() + kLeastRowsShown * lineHeight() +
                              m_table->horizontalScrollBar()->sizeHint().height() + 2 * m_table->frameWidth());
    fitHeadings();
    // The narrow table whole, with its scroll bar, its frame, the tabs' frame
    // and the panel's margins.
    const QMargins margins = m_layout ? m_layout->contentsMargins() : QMargins(6, 6, 6, 6);
    m_narrowWidth = narrow + m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth() +
                    margins.left() + margins.right() + 8;
    updateGeometry();
}

int NotebookPanel::lineHeight() const { return QFontMetrics(m_table->font()).height() + 6; }

void NotebookPanel::fitHeading(int row)
{
    const QModelIndex heading = m_tableModel->index(row, 0);
    const int width = m_table->visualRect(heading).width();
    const int line = m_table->verticalHeader()->defaultSectionSize();
    if (width <= 0) {
        m_table->setRowHeight(row, line);
        return;
    }
    QStyleOptionViewItem option;
    option.initFrom(m_table->viewport());
    option.font = m_table->font();
    option.fontMetrics = m_table->fontMetrics();
    option.widget = m_table;
    option.rect = QRect(0, 0, width, line);
    // As the view lays out its own rows: the text's lines and the air the
    // other rows have around their one line.
    const int text = m_table->itemDelegate()->sizeHint(option, heading).height();
    const int air = line - m_table->fontMetrics().height();
    m_table->setRowHeight(row, std::max(line, text + air));
}

void NotebookPanel::fitHeadings()
{
    for (int row : m_tableModel->headingRows())
        fitHeading(row);
}

// The scroll area's own hint is bounded to a few dozen lines of text: the
// height is that of the parts it holds.
QSize NotebookPanel::sizeHint() const { return {m_narrowWidth, m_scroll->widget()->sizeHint().height()}; }

void NotebookPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // A widget with a style sheet of its own is left out when the font
    // passes down (the toolkit leaves its font to style sheets), so it
    // would keep the size it had: it is given its parent's. A field whose
    // marking sheet is taken off hands its font back (setFont(QFont())) and
    // follows its parent again.
    for (QWidget* part : findChildren<QWidget*>())
        if (!part->styleSheet().isEmpty() && part->parentWidget())
            part->setFont(part->parentWidget()->font());
    fitColumns();
}

void NotebookPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void NotebookPanel::arrange()
{
    const bool narrow = width() < kNarrowTable;
    m_table->setColumnHidden(NotebookTableModel::colLevel, narrow);
    m_table->setColumnHidden(NotebookTableModel::colGear, narrow);
    if (narrow != m_shortTitles) {
        m_shortTitles = narrow;
        m_tableModel->setShortTitles(narrow);
        fitColumns();
    }
    m_hint->setVisible(width() >= kTabbed);

    const bool tabbed = width() < kTabbed;
    if (tabbed && m_tabs->indexOf(m_table) < 0) {
        m_tabs->addTab(m_table, QStringLiteral("tabella"));
        if (m_plot)
            m_tabs->addTab(m_plot, QStringLiteral("grafico"));
        m_views->setCurrentWidget(m_tabs);
    } else if (!tabbed && m_splitter->indexOf(m_table) < 0) {
        m_splitter->addWidget(m_table);
        if (m_plot) {
            m_splitter->addWidget(m_plot);
            m_plot->show();
        }
        m_table->show();
        m_splitter->setStretchFactor(0, 1);
        m_splitter->setStretchFactor(1, 1);
        m_views->setCurrentWidget(m_splitter);
    }
}

void NotebookPanel::setVisible(bool visible)
{
    // The plot joins the views before they show: laid out with them, it is
    // placed once, at the size it is painted at, rather than first at its
    // own least size as it shows and then again where the views put it.
    const bool making = visible && !m_plot;
    if (making)
        makePlot();
    QWidget::setVisible(visible);
    if (making) {
        // Each part just shown asks for its room to be painted by a posted
        // event, and the plot's scene, whose work was posted before them,
        // paints the window when it runs: taken now, the parts' requests
        // join that first paint instead of making a second one of the whole
        // panel.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
}

void NotebookPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown with its parent rather than by setVisible(), the panel makes
    // the plot here, in views already shown.
    if (!m_plot)
        makePlot();
    // Laid out now in the views, the new plot takes its second chart in.
    if (!m_placed) {
        m_placed = true;
        m_plot->placed();
    }
    if (m_behind)
        catchUp();
}

void NotebookPanel::makePlot()
{
    m_plot = makeNotebookPlot(nullptr, m_plotModule);
    // Drawn before it joins the views: what it draws sets the room it asks
    // for (its legend's lines), so the views are laid out once for it and
    // the chart is fitted once, to its size there. The catch-up draws it,
    // with the table and the facts.
    catchUp();
    if (m_tabs->indexOf(m_table) >= 0)
        m_tabs->addTab(m_plot, QStringLiteral("grafico"));
    else
        m_splitter->addWidget(m_plot);
}

namespace {
const QEvent::Type kCatchUpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

void NotebookPanel::notebookChanged()
{
    const std::size_t rows = m_model.rowCount();
    if (rows != m_rowsSeen) {
        m_rowsSeen = rows;
        // The predictions were for the run just made: start afresh.
        for (QLineEdit* field : m_predictions)
            field->clear();
    }
    m_plotted = m_model.sections().size() - 1;
    m_behind = true;
    // The machine's outputs go to the screen first: the table and the plot
    // follow once the window has painted them, once for any number of
    // changes made in between. The window's paint is a posted event of low
    // priority; the catch-up is posted below it, so it comes after.
    if (isVisible() && !m_catchUpQueued) {
        m_catchUpQueued = true;
        QCoreApplication::postEvent(this, new QEvent(kCatchUpEvent), Qt::LowEventPriority - 1);
    }
}

bool NotebookPanel::event(QEvent* event)
{
    if (event->type() != kCatchUpEvent)
        return QWidget::event(event);
    m_catchUpQueued = false;
    if (m_behind && isVisible())
        catchUp();
    return true;
}

void NotebookPanel::predictionsFilled()
{
    const auto& pending = m_model.pendingPredictions();
    for (std::size_t i = 0; i < kOutputs; ++i) {
        if (!pending[i])
            continue;
        QLineEdit* field = m_predictions[i];
        const QSignalBlocker blocker(field);
        field->setText(toQString(predictionText(*pending[i])));
        field->setStyleSheet(QString());
        field->setFont(QFont());
        field->setToolTip(kFieldTip);
    }
}

void NotebookPanel::catchUp()
{
    m_behind = false;
    const int before = m_tableModel->rowCount();
    m_tableModel->sync();
    if (noteLengths())
        fitColumns();
    if (m_tableModel->rowCount() != before) {
        m_atNewest = true;
        m_table->scrollToBottom();
    }
    refreshPlot();
    refreshFacts();
}

void NotebookPanel::refreshPlot()
{
    if (!m_plot)
        return;
    if (m_plotted >= m_model.sections().size())
        m_plotted = m_model.sections().size() - 1;
    const NotebookSection& section = m_model.sections()[m_plotted];
    m_plot->showPlot(rz47::plotSection(section), QStringLiteral("Sezione %1").arg(section.number));
}

void NotebookPanel::refreshFacts()
{
    const NotebookSection& section = m_model.currentSection();
    m_streak->setText(toQString(streakText(section)));
    const QString facts = toQString(factsText(section));
    if (m_facts->text() != facts)
        m_facts->setText(facts);
    m_facts->setVisible(!facts.isEmpty());
    const QString& look = section.lastCheck == CheckOutcome::refuted ? kMissedStyle : kFactsStyle;
    if (m_facts->styleSheet() != look)
        m_facts->setStyleSheet(look);
}

void NotebookPanel::predictionEdited(std::size_t output)
{
    QLineEdit* field = m_predictions[output];
    const PredictionStatus status = m_model.setPrediction(output, field->text().toStdString());
    const bool invalid = status == PredictionStatus::invalid;
    field->setStyleSheet(invalid ? kInvalidStyle : QString());
    if (!invalid)
        field->setFont(QFont());  // its parent's again (see changeEvent)
    field->setToolTip(invalid ? kInvalidTip : kFieldTip);
}

void NotebookPanel::rowPicked(int row)
{
    if (row < 0 || row >= m_tableModel->rowCount())
        return;
    plotSection(m_tableModel->sectionOf(row));
}

void NotebookPanel::plotSection(std::size_t index)
{
    if (index >= m_model.sections().size() || index == m_plotted)
        return;
    m_plotted = index;
    refreshPlot();
}

bool NotebookPanel::writeChosenFile(const QString& caption, const QString& fileName, const QString& filter,
                                    const QString& suffix, const QByteArray& bytes, const QString& what)
{
    const QString path = m_dialogs->chooseSaveFile(this, caption, QDir(m_folder).filePath(fileName), filter, suffix);
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    const QString reason = writeFileAtomically(path, bytes);
    if (!reason.isEmpty()) {
        m_status->setText(QString());
        m_dialogs->tellFailure(this, caption,
                               QStringLiteral("Non è stato possibile salvare %1 in «%2».\n%3\n"
                                              "Se c'era già un file con questo nome, è rimasto com'era.")
                                   .arg(what, QDir::toNativeSeparators(path), reason));
        return false;
    }
    m_folder = QFileInfo(path).absolutePath();
    m_status->setText(QStringLiteral("Salvato: %1").arg(name));
    return true;
}

bool NotebookPanel::exportCsv()
{
    const std::string csv = notebookCsv(m_model);
    return writeChosenFile(QStringLiteral("esporta CSV"), QStringLiteral("quaderno.csv"),
                           QStringLiteral("Tabella CSV (*.csv)"), QStringLiteral("csv"),
                           QByteArray(csv.data(), static_cast<qsizetype>(csv.size())), QStringLiteral("il quaderno"));
}

bool NotebookPanel::savePlot()
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!m_plot || !m_plot->picture().save(&buffer, "PNG"))
            png.clear();
    }
    if (png.isEmpty()) {
        m_dialogs->tellFailure(this, QStringLiteral("salva grafico"),
                               QStringLiteral("Non è stato possibile preparare l'immagine del grafico."));
        return false;
    }
    return writeChosenFile(QStringLiteral("salva grafico"), QStringLiteral("grafico.png"),
                           QStringLiteral("Immagine PNG (*.png)"), QStringLiteral("png"), png,
                           QStringLiteral("il grafico"));
}

}  // namespace rz47
