#pragma once
// Moves an unpacked paper pack from its staging folder into the paper folder
// as a whole or not at all. Category folders already there are merged into;
// a paper already there is replaced. Every move is checked before the first
// is made, so a pack that would put a file where a folder stands (or the
// reverse) changes nothing; a move that still fails takes back every move
// made before it, and the papers it replaced.
//
// The staging folder and the paper folder must be on one file system, so
// that each move is a rename. Replaced papers wait in `asideFolder` (an
// empty folder on the same file system) until the pack is in.

#include <string>

namespace scribora {

bool installUnpackedPack(const std::string& staging, const std::string& paperFolder,
                         const std::string& asideFolder, std::string& error);

} // namespace scribora
