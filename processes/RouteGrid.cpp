/*
 * Keeps a route's participants in a steps-by-sections grid of cells, stored step first. fill, move
 * and load grow the grid so that a free step and section follow the filled ones, each count capped
 * at kMaxItems. clear, and moves left or up, trim empty tails through compactOnce. cell() treats
 * positions outside the grid as empty. at() has no bounds check and is reached only after one, or
 * after growing.
 */
#include "RouteGrid.h"

#include <algorithm>

RouteGrid::RouteGrid() {
    m_cells = {QVector<Cell>(1)};
}

const RouteGrid::Cell &RouteGrid::cell(int section, int step) const {
    // One shared empty cell answers for every position outside the grid, so isEmpty is true there.
    static const Cell none;
    if (step < 1 || step > m_steps || section < 1 || section > m_sections)
        return none;
    return m_cells.at(step - 1).at(section - 1);
}

RouteGrid::Cell &RouteGrid::at(int section, int step) {
    return m_cells[step - 1][section - 1];
}

QString RouteGrid::markup(int section, int step) const {
    return markup(cell(section, step).names);
}

QString RouteGrid::markup(const QStringList &names) {
    QStringList parts;
    for (const QString &n : names)
        parts << QStringLiteral("<p align=\"center\">") + n.toHtmlEscaped() + QStringLiteral("</p>");
    // With two names this gives two centred paragraphs and a red "или" paragraph between them. One
    // name gives no separator, and no names give an empty string.
    return parts.join(QStringLiteral("<p align=\"center\"><font color=\"#FF0000\">   или   </font></p>"));
}

void RouteGrid::grow(int section, int step) {
    // The grid only grows here. For example, a grid of 3 steps and 2 sections with grow(5, 1)
    // keeps 3 steps and widens every row to 5 sections.
    const int wantSteps = std::min(std::max(m_steps, step), kMaxItems);
    const int wantSections = std::min(std::max(m_sections, section), kMaxItems);
    while (m_steps < wantSteps) {
        // New steps take the current section count, and the widening below then resizes every row,
        // so all rows keep the same length.
        m_cells.append(QVector<Cell>(m_sections));
        ++m_steps;
    }
    if (wantSections > m_sections) {
        for (QVector<Cell> &row : m_cells)
            row.resize(wantSections);
        m_sections = wantSections;
    }
}

void RouteGrid::fill(int section, int step, const QStringList &names, const QList<int> &ids) {
    if (step < 1 || section < 1 || step > kMaxItems || section > kMaxItems)
        return;
    grow(section, step);
    Cell &c = at(section, step);
    c.names = names;
    c.ids = ids;
    // A cell in the last row or column gets a free one after it.
    if (section == m_sections)
        grow(section + 1, step);
    if (step == m_steps)
        grow(section, step + 1);
}

bool RouteGrid::stepEmpty(int step) const {
    for (int s = 1; s <= m_sections; ++s)
        if (!isEmpty(s, step))
            return false;
    return true;
}

bool RouteGrid::sectionEmpty(int section) const {
    for (int st = 1; st <= m_steps; ++st)
        if (!isEmpty(section, st))
            return false;
    return true;
}

void RouteGrid::compactOnce() {
    // The last section is removed only when the one before it is empty too, so one free section
    // always remains. For example, 4 sections with the 3rd and 4th empty become 3.
    if (m_sections >= 2 && sectionEmpty(m_sections) && sectionEmpty(m_sections - 1)) {
        for (QVector<Cell> &row : m_cells)
            row.removeLast();
        --m_sections;
    }
    if (m_steps >= 2 && stepEmpty(m_steps) && stepEmpty(m_steps - 1)) {
        m_cells.removeLast();
        --m_steps;
    }
}

void RouteGrid::clear(int section, int step) {
    if (step < 1 || step > m_steps || section < 1 || section > m_sections)
        return;
    at(section, step) = Cell{};
    // Each pass drops at most one section and one step, so clear trims at most three of each.
    for (int i = 0; i < 3; ++i)
        compactOnce();
}

bool RouteGrid::move(int &section, int &step, int dSection, int dStep) {
    const int toSection = section + dSection;
    const int toStep = step + dStep;
    if (isEmpty(section, step) || toSection < 1 || toStep < 1 || toSection > m_sections || toStep > m_steps)
        return false;
    std::swap(at(section, step), at(toSection, toStep));
    section = toSection;
    step = toStep;
    if (section == m_sections)
        grow(section + 1, step);
    if (step == m_steps)
        grow(section, step + 1);
    // Only a move left or up can empty a tail row or column, and one pass trims it.
    if (dSection < 0 || dStep < 0)
        compactOnce();
    return true;
}

void RouteGrid::load(const QList<Stored> &rows) {
    // The grid is reset to a single empty cell, so an earlier layout leaves nothing behind.
    m_steps = 1;
    m_sections = 1;
    m_cells = {QVector<Cell>(1)};
    int lastStep = 0;
    int lastSection = 0;
    for (const Stored &r : rows) {
        // Rows outside 1..kMaxItems are skipped.
        if (r.step < 1 || r.section < 1 || r.step > kMaxItems || r.section > kMaxItems)
            continue;
        grow(r.section, r.step);
        Cell &c = at(r.section, r.step);
        // Rows with the same step and section become alternatives of one cell, in their given
        // order.
        c.names << r.name;
        c.ids << r.id;
        lastStep = std::max(lastStep, r.step);
        lastSection = std::max(lastSection, r.section);
    }
    // The free step and section after the last filled ones.
    grow(lastSection + 1, lastStep + 1);
}
