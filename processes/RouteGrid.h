#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// A route laid out as a grid: steps are rows, sections columns, both counted
// from 1. A cell holds alternative participants (names, and in template mode
// their post IDs). The grid always ends with one free step and one free
// section, so that a new cell can be filled.
class RouteGrid {
public:
    // Lines of the window's grid, the label row or column included.
    static constexpr int kMaxLines = 100;
    static constexpr int kMaxItems = kMaxLines - 1;

    struct Cell {
        QStringList names;
        QList<int> ids;
        bool isEmpty() const { return names.isEmpty(); }
    };
    // One participant as stored: its step, section, ID and name.
    struct Stored {
        int step = 0;
        int section = 0;
        int id = 0;
        QString name;
    };

    RouteGrid(); // one empty cell

    int steps() const { return m_steps; }
    int sections() const { return m_sections; }
    const Cell &cell(int section, int step) const;
    bool isEmpty(int section, int step) const { return cell(section, step).isEmpty(); }
    // The cell's rich text: each name centred, a red "или" between two.
    QString markup(int section, int step) const;
    static QString markup(const QStringList &names);

    // Sets the cell and appends a free section or step where the cell is the last one.
    void fill(int section, int step, const QStringList &names, const QList<int> &ids = {});
    // Empties the cell and shrinks a free tail to one free step and section.
    void clear(int section, int step);
    // Swaps a non-empty cell with its neighbour (dSection, dStep one of -1, 0, 1);
    // false when it cannot move. section and step follow the moved cell.
    bool move(int &section, int &step, int dSection, int dStep);

    // Lays the participants out at their stored step and section, in a grid
    // large enough for all of them; a cleared cell in the middle stays a gap.
    void load(const QList<Stored> &rows);

private:
    Cell &at(int section, int step);
    void grow(int section, int step);
    bool stepEmpty(int step) const;
    bool sectionEmpty(int section) const;
    void compactOnce();

    int m_steps = 1;
    int m_sections = 1;
    QVector<QVector<Cell>> m_cells; // [step - 1][section - 1]
};
