#pragma once
#include <QString>

// Makes a user's rich-text message safe to store and to show: keeps the
// formatting a message may carry (paragraphs, b/i/u/strong/em, font face,
// size and colour, spans with plain font styles, lists, line breaks) and
// drops everything else. Links lose their target but keep their text;
// images, scripts, styles, frames and forms go with their content; event
// attributes and any style that could load something (url(), @import,
// expression()) are dropped; font sizes, margins and indents are kept within
// bounds, and nesting past a fixed depth is flattened. The output is rebuilt
// tag by tag, never copied, so it is always well formed; its cost grows with
// the input's length only, as every reader of a log pays it.
QString sanitizeMessageHtml(const QString &html);
