// A mod's short name as the editor makes folders and files of it (a new mission folder's name is
// checked with IsPlainFolderName of engine/foundation/Global.h).
#pragma once
#include <string>

namespace zk::ed {

// The short name with the characters a mod's name may not hold removed: space ! " # $ % & ( ) * @
// ^ ~ and the pound sign (Windows-1252 code 163, or its UTF-8 form), and besides them every
// character that would lead out of the "mods" folder or name another drive: \ / : and the dots.
std::string CleanModShortName(const std::string& name);

}  // namespace zk::ed
