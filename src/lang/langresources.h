#pragma once

// Registers the language files built into tvx_lang (":/langs/lang_zh.strings"
// and ":/langs/lang_zh_cover.strings"). A static library's resources are not
// registered on their own: the program calls this once, before the first
// language file is read, e.g. at the start of main. Calling it again is
// harmless.
void langInitResources();
