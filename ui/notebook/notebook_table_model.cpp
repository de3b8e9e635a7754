/*
 * Flattens the notebook's nested sections into one list of table rows for a Qt view. Each entry
 * holds only a section index and a row index, or the heading mark in place of the row. sync()
 * appends entries for whatever the notebook gained since its last call, and data() follows an
 * entry back into the notebook each time the view asks, then hands over to headingData() or
 * rowData(). So sync() has to run after the notebook grows, or the view learns nothing of the new
 * rows.
 */
#include "ui/notebook/notebook_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

// Looked up by column number, so the order must match the model's column constants. A title left
// out would leave a null pointer at the end.
const std::array<const char*, NotebookTableModel::colCount> kColumnTitles = {
    "n.", "livello", "ingranaggi", "ingresso", "uscita 1", "previsione 1", "uscita 2", "previsione 2",
};

struct VerdictLook {
    QColor text;
    // Left invalid, it means the cell has no background of its own.
    QColor back;
};
// Indexed by Verdict: none, right, wrong.
const std::array<VerdictLook, 3> kVerdictLooks = {{
    {QColor(0x33, 0x33, 0x33), QColor()},
    {QColor(0x1b, 0x7f, 0x3b), QColor(0xe3, 0xf4, 0xe6)},
    {QColor(0xb0, 0x2a, 0x1e), QColor(0xfb, 0xe4, 0xe1)},
}};

// Output i's display text and column, and its prediction's column.
int outputColumn(std::size_t i) { return i == 0 ? NotebookTableModel::colOut1 : NotebookTableModel::colOut2; }
int predictionColumn(std::size_t i)
{
    return i == 0 ? NotebookTableModel::colPrediction1 : NotebookTableModel::colPrediction2;
}

}  // namespace

const std::array<const char*, NotebookTableModel::colCount>& NotebookTableModel::columnTitles()
{
    return kColumnTitles;
}

NotebookTableModel::NotebookTableModel(const Notebook& notebook, QObject* parent)
    : QAbstractTableModel(parent), m_notebook(notebook)
{
    sync();
}

// Appends only: entries already listed are never moved or removed, so their row numbers stay good.
// The notebook must hold at least one section, since back() is called on the list below.
void NotebookTableModel::sync()
{
    const auto& sections = m_notebook.sections();
    // Only the last section grows; while it has no rows yet its cause may
    // still change, and with it its heading, the last row.
    if (m_sectionsSeen > 0 && m_lastSectionRows == 0) {
        // The heading also changes when the section's first row arrives, because headingData()
        // then adds level and gears. Column 0 is enough, as a heading has no data in the others.
        const QModelIndex heading = index(static_cast<int>(m_entries.size()) - 1, 0);
        emit dataChanged(heading, heading);
    }

    std::vector<Entry> added;
    // Starts again at the last section seen, which may have grown. With 2 sections seen and 3 rows
    // in the second, a notebook now holding 5 rows there and a third section with 1 row adds rows
    // 3 and 4 of section 1, then the heading and row 0 of section 2.
    for (std::size_t s = m_sectionsSeen == 0 ? 0 : m_sectionsSeen - 1; s < sections.size(); ++s) {
        std::size_t from = 0;
        if (s + 1 == m_sectionsSeen)
            from = m_lastSectionRows;
        else
            added.push_back({s, kHeading});
        for (std::size_t r = from; r < sections[s].rows.size(); ++r)
            added.push_back({s, r});
    }
    m_sectionsSeen = sections.size();
    m_lastSectionRows = sections.back().rows.size();
    if (added.empty())
        return;

    const int first = static_cast<int>(m_entries.size());
    const std::size_t headingsBefore = m_headingRows.size();
    // Qt takes the last row inclusively: 4 entries added to 5 become rows 5 to 8. An empty batch
    // would give a reversed range, hence the early return above.
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (std::size_t i = 0; i < added.size(); ++i)
        if (added[i].row == kHeading)
            m_headingRows.push_back(first + static_cast<int>(i));
    m_entries.insert(m_entries.end(), added.begin(), added.end());
    endInsertRows();
    // Signalled only after endInsertRows(), so that a receiver can already ask the model about the
    // heading's row.
    for (std::size_t i = headingsBefore; i < m_headingRows.size(); ++i)
        emit headingInserted(m_headingRows[i]);
}

bool NotebookTableModel::isHeading(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_entries.size() &&
           m_entries[static_cast<std::size_t>(row)].row == kHeading;
}

// A row out of range gives 0, which is also the first section's index, so the result alone doesn't
// tell them apart.
std::size_t NotebookTableModel::sectionOf(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_entries.size())
        return 0;
    return m_entries[static_cast<std::size_t>(row)].section;
}

int NotebookTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int NotebookTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

// Doesn't check `column`; headerData() does so before calling.
QString NotebookTableModel::shortTitle(int column)
{
    // The input's numbers are two digits: its title would make the column
    // three times as wide as they need.
    if (column == colInput)
        return QStringLiteral("ingr.");
    return QString::fromUtf8(kColumnTitles[static_cast<std::size_t>(column)]);
}

void NotebookTableModel::setShortTitles(bool shortTitles)
{
    if (shortTitles == m_shortTitles)
        return;
    m_shortTitles = shortTitles;
    emit headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

QVariant NotebookTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount)
        return {};
    const QString title = QString::fromUtf8(kColumnTitles[static_cast<std::size_t>(section)]);
    if (role == Qt::DisplayRole)
        return m_shortTitles ? shortTitle(section) : title;
    // The tooltip keeps the full title even while the short one is displayed.
    if (role == Qt::ToolTipRole)
        return title;
    return {};
}

QVariant NotebookTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_entries.size())
        return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    const NotebookSection& section = m_notebook.sections()[entry.section];
    // The heading's content sits in column 0 alone; its other cells are empty for every role.
    if (entry.row == kHeading)
        return index.column() == 0 ? headingData(section, role) : QVariant();
    return rowData(section.rows[entry.row], index.column(), role);
}

QVariant NotebookTableModel::headingData(const NotebookSection& section, int role) const
{
    switch (role) {
    case Qt::DisplayRole: {
        // Level and gears are the same all through a section: told once.
        QString heading = toQString(sectionHeading(section));
        // A section without rows has no record to take level and gears from, so its heading stands
        // without the brackets.
        if (!section.rows.empty()) {
            const ExperimentRecord& first = section.rows.front().record;
            heading +=
                QStringLiteral(" (%1, %2)").arg(toQString(first.level).trimmed(), toQString(first.gear).trimmed());
        }
        return heading;
    }
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::BackgroundRole: return QBrush(QColor(0xe4, 0xeb, 0xf5));
    case Qt::ForegroundRole: return QBrush(QColor(0x1d, 0x3a, 0x66));
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant NotebookTableModel::rowData(const NotebookRow& row, int column, int role) const
{
    const ExperimentRecord& r = row.record;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // Each matching column returns inside the loop for every role, so the code after it deals only
    // with number, level, gears and input.
    for (std::size_t i = 0; i < kOutputs; ++i) {
        const std::string& shown = i == 0 ? r.out1 : r.out2;
        if (column == outputColumn(i)) {
            if (role == Qt::DisplayRole)
                return toQString(shown);
            if (role == Qt::FontRole && shown == kImpossible) {
                QFont italic;
                italic.setItalic(true);
                return italic;
            }
            return {};
        }
        if (column == predictionColumn(i)) {
            const VerdictLook& look = kVerdictLooks[static_cast<std::size_t>(row.verdicts[i])];
            switch (role) {
            case Qt::DisplayRole:
                // A missing prediction shows as an empty cell; otherwise the verdict's mark
                // follows the text directly.
                return row.predictions[i] ? toQString(predictionText(*row.predictions[i])) +
                                                QString::fromUtf8(verdictMark(row.verdicts[i]))
                                          : QString();
            case Qt::ForegroundRole: return QBrush(look.text);
            // An empty variant leaves the background to the view, where a brush made from an
            // invalid colour would still count as a value.
            case Qt::BackgroundRole: return look.back.isValid() ? QVariant(QBrush(look.back)) : QVariant();
            default: return {};
            }
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case colNumber: return QString::number(r.number);
    case colLevel: return toQString(r.level).trimmed();
    case colGear: return toQString(r.gear).trimmed();
    case colInput: return QString::number(r.input);
    default: return {};
    }
}

}  // namespace rz47
