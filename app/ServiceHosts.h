#pragma once

// versionMarker and versionPageAddress, chosen when the program is configured.
#include "generated/BuildConstants.h"

// The program's fixed addresses: the services' hosts, the tutorial player.

// The first service's (Youku's) embeddable player.
inline constexpr char youkuPlayerHost[] = "player.youku.com";
// The second service's (Tudou's) site, which also serves its player.
inline constexpr char tudouSiteHost[] = "www.tudou.com";
// The third service's (iQiyi's) video pages and its embeddable player.
inline constexpr char iqiyiSiteHost[] = "www.iqiyi.com";
inline constexpr char iqiyiPlayerHost[] = "player.video.qiyi.com";

// The video code by which the tutorial player is recognised.
inline constexpr char tutorialVideoCode[] = "XNzk3NjU5MDc2";
// The player the window opens with and that typing "教程" brings back.
inline constexpr char tutorialAddress[] =
    "http://player.youku.com/player.php/sid/XNzk3NjU5MDc2/v.swf";
