// The anchor of the board's type registrations: the field and every piece
// class, known to the type registry by name, as map files and saved fields
// store them.
#pragma once

namespace vek {

// Does nothing: calling it keeps the registering unit in programs that link
// the game library as a plain archive.
void piece_types_anchor();

} // namespace vek
