#pragma once

namespace Firebird {
class IAttachment;
}
struct DbConfig;

// An attachment of its own with the settings and parameters the data module
// attaches with (the event listener's). Throws DbError with the engine's text.
Firebird::IAttachment *attachSeparately(const DbConfig &cfg);
