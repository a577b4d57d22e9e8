#!/usr/bin/env bash
# Draws the default avatars of users, groups, channels, bots and contact
# cards (150 × 150 PNG) into the folder given, with ImageMagick.
set -euo pipefail
out=${1:?folder}
mkdir -p "$out"
person() { # background, figure
    convert -size 150x150 "xc:$1" -fill "$2" -draw "circle 75,58 75,30" \
        -draw "ellipse 75,150 50,48 180,360" "$out/$3"
}
person '#5B9BD5' '#EAF2FA' avatar_male_150.png
person '#E58FA8' '#FBEFF3' avatar_female_150.png
person '#8FA9BF' '#F1F5F8' usercolor2.png
convert -size 150x150 xc:'#6CC264' -fill '#EFF9EE' \
    -draw "circle 52,62 52,40" -draw "circle 98,62 98,40" \
    -draw "ellipse 52,150 36,44 180,360" -draw "ellipse 98,150 36,44 180,360" "$out/avatar_group_150.png"
convert -size 150x150 xc:'#F0A33C' -fill '#FFF6EA' \
    -draw "polygon 40,62 92,40 92,110 40,88" -draw "rectangle 92,58 112,92" "$out/channel_def_avatar.png"
convert -size 150x150 xc:'#7E6CC2' -fill '#F3F1FA' \
    -draw "roundrectangle 35,45 115,115 16,16" -fill '#7E6CC2' \
    -draw "circle 58,75 58,66" -draw "circle 92,75 92,66" -draw "rectangle 60,96 90,102" \
    -fill '#F3F1FA' -draw "rectangle 72,25 78,45" -draw "circle 75,24 75,18" "$out/bot_def_avatar.png"
