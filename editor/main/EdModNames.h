// Names the editor turns into folders: a mod's short name and a new mission folder's name.
#pragma once
#include <string>

namespace zk::ed {

// The short name with the characters a mod's name may not hold removed: space ! " # $ % & ( ) * @
// ^ ~ and the pound sign (Windows-1252 code 163, or its UTF-8 form), and besides them every
// character that would lead out of the "mods" folder or name another drive: \ / : and the dots.
std::string CleanModShortName(const std::string& name);

// True when `name` names one folder inside its parent: not empty, not "." or "..", without a path
// separator, a drive colon or a control character.
bool IsPlainFolderName(const std::string& name);

}  // namespace zk::ed
