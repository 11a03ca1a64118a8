// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIENTLOCALE_H
#define CLIENTLOCALE_H

#include <QProcessEnvironment>

// The environment for nmcli and the shell that runs it: the program's own, with the C locale's
// messages. The failure words are chosen by what these programs print, which a user's translation
// would hide: under zh_CN nmcli says "错误：无法创建 NMClient 对象" and bash "未找到命令". The
// character set stays UTF-8, so that a profile name in a message keeps its characters.
QProcessEnvironment clientEnvironment();

#endif // CLIENTLOCALE_H
