#!/usr/bin/env bash
# Makes a demonstration program folder: the database file, one user of each
# type with a fresh random password, and a small catalogue of common tests.
set -euo pipefail
bin="$1"
home="$2"
pw() { head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 10; }
mkdir -p "$home"
p_sadm="$(pw)"; p_adm="$(pw)"; p_suadm="$(pw)"
printf '%s\n' "$p_sadm" | "$bin" --home "$home" --init --admin MANAGER
printf '%s\n' "$p_adm" | "$bin" --home "$home" --add-user FRONTDESK --type ADM
printf '%s\n' "$p_suadm" | "$bin" --home "$home" --add-user SUPER --type SUADM
"$bin" --home "$home" --demo-catalogue
umask 077
cat > "$home/SIGN-IN.txt" <<TXT
Demonstration users of $home (user name / password / type):
  MANAGER    $p_sadm  SADM
  FRONTDESK  $p_adm  ADM
  SUPER      $p_suadm  SUADM
TXT
chmod 600 "$home/SIGN-IN.txt"
