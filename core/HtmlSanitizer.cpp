/*
 * Rebuilds untrusted HTML as a narrow, balanced subset in one left-to-right scan. Text between
 * tags goes through appendText, which escapes anything that could start markup but keeps
 * well-formed character references. readTag parses each tag into a lower-cased name and its
 * attributes. A tag is checked first against the dropped-with-content set, then against the
 * kept-element table; the Attrs kind found there tells keptAttributes which attributes to rewrite
 * after checking them with the colour, family and length rules. sanitizeMessageHtml keeps a stack
 * of open kept elements, closing them on a matching end tag or at the end of input, and counts
 * tags skipped past the depth limit so their end tags are skipped too.
 */
#include "HtmlSanitizer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// Elements dropped together with everything inside them.
const QSet<QString> &droppedWithContent() {
    // readTag lower-cases names before they are looked up here, so "<SCRIPT>" matches too. The
    // static set is built once, on first use.
    static const QSet<QString> s = {
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("head"),
        QStringLiteral("title"),    QStringLiteral("iframe"),   QStringLiteral("frame"),
        QStringLiteral("frameset"), QStringLiteral("object"),   QStringLiteral("applet"),
        QStringLiteral("noscript"), QStringLiteral("noembed"),  QStringLiteral("noframes"),
        QStringLiteral("template"), QStringLiteral("svg"),      QStringLiteral("math"),
        QStringLiteral("textarea"), QStringLiteral("select"),   QStringLiteral("xml"),
        QStringLiteral("canvas"),   QStringLiteral("audio"),    QStringLiteral("video"),
        QStringLiteral("xmp"),      QStringLiteral("plaintext")};
    return s;
}

// Chooses the attribute rule in keptAttributes. None keeps nothing; Font keeps color, face and
// size; Paragraph keeps align and a block style; Block keeps only a block style; Span keeps a
// style without the block-only properties.
enum class Attrs { None, Font, Paragraph, Span, Block };

// Kept elements and which attributes each may keep.
const QHash<QString, Attrs> &keptElements() {
    // An element missing from this table and from the dropped set, such as "a" or "img", loses its
    // tags only, and any text inside it passes through.
    static const QHash<QString, Attrs> h = {
        {QStringLiteral("p"), Attrs::Paragraph}, {QStringLiteral("br"), Attrs::None},
        {QStringLiteral("b"), Attrs::None},      {QStringLiteral("strong"), Attrs::None},
        {QStringLiteral("i"), Attrs::None},      {QStringLiteral("em"), Attrs::None},
        {QStringLiteral("u"), Attrs::None},      {QStringLiteral("font"), Attrs::Font},
        {QStringLiteral("span"), Attrs::Span},   {QStringLiteral("ul"), Attrs::Block},
        {QStringLiteral("ol"), Attrs::Block},    {QStringLiteral("li"), Attrs::Block}};
    return h;
}

const QRegularExpression &colorRe() {
    // Accepts a hex colour of 3 to 8 digits, a name of 3 to 20 ASCII letters, or rgb()/rgba() with
    // three or four arguments made of digits, dots and percent signs. It is anchored at both ends,
    // so "red;x" or "url(x)" fails.
    static const QRegularExpression re(QStringLiteral(
        "^(#[0-9a-fA-F]{3,8}|[a-zA-Z]{3,20}|rgba?\\(\\s*[0-9.%]+\\s*(,\\s*[0-9.%]+\\s*){2,3}\\))$"));
    return re;
}
// Between 1 and 100 characters, so an empty face or font-family is refused.
const QRegularExpression &familyRe() {
    // Letters of any script, digits, blanks, commas, hyphens and quotes only.
    static const QRegularExpression re(QStringLiteral("^[\\w\\s,'\"\\-]{1,100}$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}
// Bounds of a length by unit, so a message cannot take over the log's
// layout (text a page high, pushed off the cell, or drawn over its neighbours).
struct Bounds {
    // One limit per unit; bound picks the field for the unit that clampLength matched, so a pair
    // of Bounds gives a range in every unit.
    double px, pt, em, percent;
};
// Font sizes: "2px" rises to 6px and "60pt" falls to 36pt.
constexpr Bounds kFontMin{6, 5, 0.5, 50};
constexpr Bounds kFontMax{48, 36, 3, 300};
// Spacing never goes below zero, so "-20px" becomes "0px".
constexpr Bounds kSpaceMin{0, 0, 0, 0};
constexpr Bounds kSpaceMax{100, 75, 6, 10};

// A bare number has an empty unit capture and is bounded by the px limits.
double bound(const Bounds &b, const QString &unit) {
    if (unit == QLatin1String("pt"))
        return b.pt;
    if (unit == QLatin1String("em"))
        return b.em;
    if (unit == QLatin1String("%"))
        return b.percent;
    return b.px; // "px" or none
}

// A length brought within its bounds; empty when it is not a length.
QString clampLength(const QString &value, const Bounds &lo, const Bounds &hi) {
    // An optional minus, up to six integer digits and three decimals, then one of the four units
    // or none. "12.5pt" splits into "12.5" and "pt", while "1e3px" or "12 px" fail and give empty,
    // which drops the property.
    static const QRegularExpression re(QStringLiteral("^(-?\\d{1,6}(?:\\.\\d{1,3})?)(px|pt|em|%)?$"));
    const auto m = re.match(value);
    if (!m.hasMatch())
        return {};
    const QString unit = m.captured(2);
    // Worked example with the font bounds: "200%" stays 200%, and "-5em" becomes 0.5em.
    // QString::number drops needless zeros, so "12.000px" comes back as "12px".
    const double v = qBound(bound(lo, unit), m.captured(1).toDouble(), bound(hi, unit));
    return QString::number(v) + unit;
}

// The value a style property may keep (clamped where it is a size), or empty.
QString styleValue(const QString &prop, const QString &value, bool block) {
    // A font-size keyword passes unchanged; any other value must be a length.
    static const QRegularExpression fontKeyword(
        QStringLiteral("^(xx-small|x-small|small|medium|large|x-large|xx-large|smaller|larger)$"));
    static const QRegularExpression weight(QStringLiteral("^(\\d{3}|normal|bold|bolder|lighter)$"));
    static const QRegularExpression fontStyle(QStringLiteral("^(normal|italic|oblique)$"));
    static const QRegularExpression decoration(
        QStringLiteral("^(none|((underline|overline|line-through)\\s*){1,3})$"));
    static const QRegularExpression align(QStringLiteral("^(left|right|center|justify)$"));
    static const QRegularExpression integer(QStringLiteral("^-?\\d{1,6}$"));
    // Returns the value itself only when the whole value matches; otherwise it returns empty,
    // which cleanStyle reads as "drop this declaration".
    auto keep = [&](const QRegularExpression &re) { return re.match(value).hasMatch() ? value : QString(); };
    if (prop == QLatin1String("color"))
        return keep(colorRe());
    if (prop == QLatin1String("font-family"))
        return keep(familyRe());
    if (prop == QLatin1String("font-size"))
        return fontKeyword.match(value).hasMatch() ? value : clampLength(value, kFontMin, kFontMax);
    if (prop == QLatin1String("font-weight"))
        return keep(weight);
    if (prop == QLatin1String("font-style"))
        return keep(fontStyle);
    if (prop == QLatin1String("text-decoration"))
        return keep(decoration);
    // Span styles stop here: alignment, margins and indents are kept for blocks only.
    if (!block)
        return {};
    // Paragraphs and lists also keep their spacing and alignment, so a message
    // looks in the log as it did in the editor.
    if (prop == QLatin1String("text-align"))
        return keep(align);
    // Worked example: "margin-top: 300px" becomes "margin-top:100px", and "text-indent: 50%"
    // becomes "text-indent:10%".
    if (prop == QLatin1String("margin-top") || prop == QLatin1String("margin-bottom") ||
        prop == QLatin1String("margin-left") || prop == QLatin1String("margin-right") ||
        prop == QLatin1String("text-indent"))
        return clampLength(value, kSpaceMin, kSpaceMax);
    // The integer check comes before toInt; 20 becomes 8 and -3 becomes 0.
    if (prop == QLatin1String("-qt-block-indent") || prop == QLatin1String("-qt-list-indent"))
        return integer.match(value).hasMatch() ? QString::number(qBound(0, value.toInt(), 8)) : QString();
    return {};
}

// Splits each declaration at its first colon and lower-cases the property name but not the value.
// A declaration with no colon, or with a rejected value, vanishes. For example, "COLOR: red;
// position:absolute" gives "color:red". If every declaration is rejected, the result is empty, and
// keptAttributes then leaves the attribute out.
QString cleanStyle(const QString &style, bool block) {
    QStringList kept;
    for (const QString &decl : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = decl.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString prop = decl.left(colon).trimmed().toLower();
        const QString value = styleValue(prop, decl.mid(colon + 1).trimmed(), block);
        if (!value.isEmpty())
            kept << prop + QLatin1Char(':') + value;
    }
    return kept.join(QLatin1String("; "));
}

QString escapeAttr(const QString &v) {
    // The single quote is escaped as well, so the value reads the same whichever quote surrounds
    // it.
    QString r = v.toHtmlEscaped(); // & < > "
    r.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return r;
}

// A parsed tag. Attribute names are lower-cased, and their values are kept raw until
// keptAttributes checks them.
struct Tag {
    QString name;
    bool closing = false;
    bool selfClosing = false;
    QList<QPair<QString, QString>> attrs;
};

// ':' and '_' belong to names, so a prefixed name such as "o:p" reads as one name, matches no kept
// element and is removed.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('_');
}

// Reads a tag starting at html[pos] == '<'; pos ends after its '>'.
Tag readTag(const QString &html, int &pos) {
    Tag t;
    const int n = int(html.size());
    int i = pos + 1;
    // A '/' right after '<' makes this an end tag.
    if (i < n && html[i] == QLatin1Char('/')) {
        t.closing = true;
        ++i;
    }
    const int nameStart = i;
    while (i < n && isNameChar(html[i]))
        ++i;
    t.name = html.mid(nameStart, i - nameStart).toLower();
    for (;;) {
        // A slash between attributes is skipped like a blank but marks the tag self-closing. The
        // reset below clears that flag when another attribute follows, so only slashes just before
        // '>' count: "<b/>" is self-closing, "<p / x>" is not.
        while (i < n && (html[i].isSpace() || html[i] == QLatin1Char('/'))) {
            if (html[i] == QLatin1Char('/'))
                t.selfClosing = true;
            ++i;
        }
        // A tag with no '>' runs to the end of input, and pos becomes the input's length.
        if (i >= n)
            break;
        if (html[i] == QLatin1Char('>')) {
            ++i;
            break;
        }
        t.selfClosing = false;
        const int a = i;
        while (i < n && !html[i].isSpace() && html[i] != QLatin1Char('=') && html[i] != QLatin1Char('>') &&
               html[i] != QLatin1Char('/'))
            ++i;
        QString attr = html.mid(a, i - a).toLower();
        if (attr.isEmpty()) { // a stray character: step over it
            ++i;
            continue;
        }
        while (i < n && html[i].isSpace())
            ++i;
        QString value;
        if (i < n && html[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && html[i].isSpace())
                ++i;
            // A quoted value runs to the same quote character and may contain '>' or line breaks.
            // A quote that is never closed takes the rest of the input.
            if (i < n && (html[i] == QLatin1Char('"') || html[i] == QLatin1Char('\''))) {
                const QChar q = html[i++];
                const int v = i;
                while (i < n && html[i] != q)
                    ++i;
                value = html.mid(v, i - v);
                if (i < n)
                    ++i;
            } else {
                // An unquoted value ends at a blank or '>', so "<font color=red>" gives "red".
                const int v = i;
                while (i < n && !html[i].isSpace() && html[i] != QLatin1Char('>'))
                    ++i;
                value = html.mid(v, i - v);
            }
        }
        // An attribute without '=' is stored with an empty value, which add never writes out.
        t.attrs.append({attr, value});
    }
    pos = i;
    return t;
}

// Attributes an element may keep, each value checked and re-quoted.
QString keptAttributes(const Tag &t, Attrs kind) {
    // HTML font sizes 1 to 7, absolute or relative, as in "+2".
    static const QRegularExpression fontSize(QStringLiteral("^[+-]?[1-7]$"));
    static const QRegularExpression align(QStringLiteral("^(left|right|center|justify)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    // Each kept value is written in double quotes after escapeAttr. An empty value, including a
    // style that lost every declaration, is skipped.
    auto add = [&](const QString &name, const QString &value) {
        if (!value.isEmpty())
            out += QLatin1Char(' ') + name + QLatin1String("=\"") + escapeAttr(value) + QLatin1Char('"');
    };
    // A repeated attribute is checked and kept every time it appears, in input order.
    for (const auto &[name, raw] : t.attrs) {
        const QString value = raw.trimmed();
        switch (kind) {
        case Attrs::None:
            break;
        case Attrs::Font:
            if (name == QLatin1String("color") && colorRe().match(value).hasMatch())
                add(name, value);
            else if (name == QLatin1String("face") && familyRe().match(value).hasMatch())
                add(name, value);
            else if (name == QLatin1String("size") && fontSize.match(value).hasMatch())
                add(name, value);
            break;
        case Attrs::Paragraph:
            // The match ignores case, and the value is lower-cased on output: "CENTER" becomes
            // align="center".
            if (name == QLatin1String("align") && align.match(value).hasMatch())
                add(name, value.toLower());
            else if (name == QLatin1String("style"))
                add(name, cleanStyle(value, true));
            break;
        case Attrs::Block:
            if (name == QLatin1String("style"))
                add(name, cleanStyle(value, true));
            break;
        case Attrs::Span:
            if (name == QLatin1String("style"))
                add(name, cleanStyle(value, false));
            break;
        }
    }
    return out;
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The length of the character reference at html[at] == '&' ("&amp;", "&#38;",
// "&#x26;"), or 0 when none ends before `to`. Looks no further than the
// longest reference, so text full of "&" costs no more than its length.
int entityLength(const QString &html, int at, int to) {
    int i = at + 1;
    int first = 0, most = 0;
    bool (*ok)(QChar) = nullptr;
    if (i < to && isAsciiLetter(html[i])) { // a name: a letter, then 1 to 31 letters or digits
        ok = [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); };
        first = 2;
        most = 32;
    } else if (i + 1 < to && html[i] == QLatin1Char('#') &&
               (html[i + 1] == QLatin1Char('x') || html[i + 1] == QLatin1Char('X'))) {
        // Worked example: for "&#x26;", scanning starts at '2', reads "26", finds ';' and returns
        // 6.
        i += 2;
        ok = isHexDigit;
        first = 1;
        most = 6;
    } else if (i < to && html[i] == QLatin1Char('#')) {
        i += 1;
        ok = isAsciiDigit;
        first = 1;
        most = 7;
    } else {
        return 0;
    }
    const int start = i;
    // Reading stops after `most` characters even if more would fit. "&#12345678;" reads seven
    // digits, meets '8' instead of ';', and returns 0, so its '&' is escaped.
    while (i < to && i - start < most && ok(html[i]))
        ++i;
    // Also 0 when the range ends before a ';', so a trailing "&amp" stays text with its '&'
    // escaped.
    if (i - start < first || i >= to || html[i] != QLatin1Char(';'))
        return 0;
    return i + 1 - at;
}

// Copies text, escaping what could start markup; character references stay.
void appendText(QString &out, const QString &html, int from, int to) {
    for (int i = from; i < to; ++i) {
        const QChar c = html[i];
        if (c == QLatin1Char('&')) {
            const int n = entityLength(html, i, to);
            if (n > 0) {
                // The whole reference is copied unchanged, and i moves past it.
                out += QStringView(html).mid(i, n);
                i += n - 1;
            } else {
                out += QLatin1String("&amp;");
            }
        } else if (c == QLatin1Char('<')) {
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QChar(0)) {
            continue;
        } else {
            out += c;
        }
    }
}

} // namespace

QString sanitizeMessageHtml(const QString &html) {
    // Deeper nesting adds nothing a message needs; tags past it go, their text stays.
    constexpr int kMaxDepth = 32;
    QString out;
    out.reserve(html.size());
    QStringList open;            // kept elements still open, innermost last (at most kMaxDepth)
    QHash<QString, int> dropped; // opening tags dropped past the depth, still unclosed
    const int n = int(html.size());
    int i = 0;
    while (i < n) {
        // Text up to the next '<' is copied escaped; the tag itself is handled below.
        const int lt = int(html.indexOf(QLatin1Char('<'), i));
        if (lt < 0) {
            appendText(out, html, i, n);
            break;
        }
        appendText(out, html, i, lt);
        i = lt;
        // A comment with no "-->" takes the rest of the input.
        if (html.mid(i, 4) == QLatin1String("<!--")) { // comment
            const int end = int(html.indexOf(QLatin1String("-->"), i + 4));
            i = end < 0 ? n : end + 3;
            continue;
        }
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        // The construct is removed up to its first '>', or to the end of input if there is none.
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) { // doctype, processing instruction
            const int end = int(html.indexOf(QLatin1Char('>'), i));
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool closing = next == QLatin1Char('/');
        const QChar first = closing ? (i + 2 < n ? html[i + 2] : QChar()) : next;
        // Only a letter after "<" or "</" starts a tag. For example, "a < b" or "</ 3" gives
        // "&lt;", and scanning resumes one character later.
        if (!first.isLetter()) { // a lone "<" is text
            out += QLatin1String("&lt;");
            ++i;
            continue;
        }
        const Tag t = readTag(html, i);
        // An opening tag skips ahead past the first "</name" found, ignoring case, and its '>'. A
        // lone end tag or a self-closing tag is just removed. Example: "<script>x</script>y"
        // leaves "y". There is no nesting count, so the first end tag ends the skip.
        if (droppedWithContent().contains(t.name)) {
            if (!t.closing && !t.selfClosing) {
                const int end = int(html.indexOf(QLatin1String("</") + t.name, i, Qt::CaseInsensitive));
                if (end < 0) {
                    i = n;
                } else {
                    const int gt = int(html.indexOf(QLatin1Char('>'), end));
                    i = gt < 0 ? n : gt + 1;
                }
            }
            continue;
        }
        const auto kept = keptElements().constFind(t.name);
        if (kept == keptElements().constEnd())
            continue; // the element goes, its text stays
        // Always written as a bare "<br>" with no attributes; "</br>" is removed.
        if (t.name == QLatin1String("br")) {
            if (!t.closing)
                out += QLatin1String("<br>");
            continue;
        }
        if (t.closing) {
            // An end tag first matches an opening tag that was dropped past the depth limit, so it
            // cannot close a kept element of the same name further out.
            if (auto d = dropped.find(t.name); d != dropped.end() && *d > 0) {
                --*d; // closes one of the dropped ones
                continue;
            }
            // Closes the innermost open element of that name and every element opened inside it,
            // so "<b><i>x</b>" gives "<b><i>x</i></b>". An end tag with no open match is removed.
            const int at = int(open.lastIndexOf(t.name));
            if (at < 0)
                continue;
            while (open.size() > at)
                out += QLatin1String("</") + open.takeLast() + QLatin1Char('>');
            continue;
        }
        // Self-closing elements are written as an immediate pair and never pushed, so they pass at
        // any depth.
        if (!t.selfClosing && open.size() >= kMaxDepth) {
            ++dropped[t.name];
            continue;
        }
        out += QLatin1Char('<') + t.name + keptAttributes(t, kept.value()) + QLatin1Char('>');
        // "<p/>" is written as "<p></p>".
        if (t.selfClosing)
            out += QLatin1String("</") + t.name + QLatin1Char('>');
        else
            open << t.name;
    }
    // Elements still open at the end are closed innermost first, so every opened tag gets its end
    // tag.
    while (!open.isEmpty())
        out += QLatin1String("</") + open.takeLast() + QLatin1Char('>');
    return out;
}
