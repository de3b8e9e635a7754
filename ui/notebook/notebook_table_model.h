// The notebook's experiments as a table for a view: a heading row for each
// section, then one row per experiment. It follows the notebook by appending:
// rows already there are never reset, so a long notebook costs the same per
// experiment as a short one.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <QAbstractTableModel>

#include "notebook/notebook.h"

namespace rz47 {

class NotebookTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colNumber, colLevel, colGear, colInput, colOut1, colPrediction1, colOut2, colPrediction2, colCount };
    static const std::array<const char*, colCount>& columnTitles();

    explicit NotebookTableModel(const Notebook& notebook, QObject* parent = nullptr);

    // Short titles where the column is narrower than its full title, which
    // then shows as the title's tooltip.
    void setShortTitles(bool shortTitles);
    static QString shortTitle(int column);

    // Catches up with the notebook: inserts the rows of what was added since
    // the last call, and refreshes the one heading whose cause may change.
    void sync();

    bool isHeading(int row) const;
    // The heading rows, from the top: one a section, so a long section's
    // rows need not be walked to find them.
    const std::vector<int>& headingRows() const { return m_headingRows; }
    // Index into notebook.sections() of the section row `row` belongs to.
    std::size_t sectionOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A heading row was inserted: the view spans it over every column.
    void headingInserted(int row);

private:
    struct Entry {
        std::size_t section;
        std::size_t row;  // index into the section's rows; kHeading for its heading
    };
    static constexpr std::size_t kHeading = static_cast<std::size_t>(-1);

    QVariant headingData(const NotebookSection& section, int role) const;
    QVariant rowData(const NotebookRow& row, int column, int role) const;

    const Notebook& m_notebook;
    bool m_shortTitles = false;
    std::vector<Entry> m_entries;
    std::vector<int> m_headingRows;
    std::size_t m_sectionsSeen = 0;
    std::size_t m_lastSectionRows = 0;  // rows of the last section seen
};

}  // namespace rz47
