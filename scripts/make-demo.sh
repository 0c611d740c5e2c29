#!/usr/bin/env bash
# Makes a demonstration program folder: the database file, one user of each
# type with a fresh random password, and a small catalogue of common tests.
#   make-demo.sh TORVANLAB_BINARY FOLDER
#   make-demo.sh --password LENGTH      prints one password of that length
#   make-demo.sh --needed FOLDER        succeeds when FOLDER wants a set-up: it
#                                       holds no program folder's file, or one
#                                       from a set-up that was cut short
set -euo pipefail
# Letters and digits only; random bytes are drawn until there are enough.
pw() {
  local n="${1:-10}" out=""
  while [ "${#out}" -lt "$n" ]; do
    out+="$(head -c 64 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')"
  done
  printf '%s' "${out:0:n}"
}
# Present from the start of a set-up until its sign-in sheet is written.
unfinished() { printf '%s' "$1/DEMO-SET-UP-UNFINISHED"; }
if [ "${1:-}" = "--password" ]; then
  pw "${2:-10}"
  exit 0
fi
if [ "${1:-}" = "--needed" ]; then
  [ ! -f "$2/TORVANB.mdb" ] || [ -e "$(unfinished "$2")" ]
  exit
fi
bin="$1"
home="$2"
mkdir -p "$home"
mark="$(unfinished "$home")"
if [ -e "$mark" ]; then
  # A set-up cut short: the users it made have passwords nobody saw. Its
  # files go and it starts again.
  rm -f "$home/TORVANB.mdb" "$home/TORVANB.mdb-journal" "$home/TORVANP.mdb" "$home/TORVANP.mdb-journal" \
    "$home"/TORVANP.mdb.new* "$home/SIGN-IN.txt"
elif [ -e "$home/TORVANB.mdb" ]; then
  echo "$home/TORVANB.mdb already exists." >&2
  exit 1
fi
: > "$mark"
p_sadm="$(pw 10)"; p_adm="$(pw 10)"; p_suadm="$(pw 10)"; p_bill="$(pw 10)"
printf '%s\n' "$p_sadm" | "$bin" --home "$home" --init --admin MANAGER
printf '%s\n' "$p_adm" | "$bin" --home "$home" --add-user FRONTDESK --type ADM
printf '%s\n' "$p_suadm" | "$bin" --home "$home" --add-user SUPER --type SUADM
"$bin" --home "$home" --demo-catalogue
printf '%s\n' "$p_bill" | "$bin" --home "$home" --bill-edit-password
umask 077
if [ -n "${TORVAN_DATABASE_PASSWORD:-}" ]; then
  keyplace="the environment variable TORVAN_DATABASE_PASSWORD"
else
  keyplace="${TORVAN_CONFIG:-${XDG_CONFIG_HOME:-$HOME/.config}/torvanlab/config}"
fi
cat > "$home/SIGN-IN.txt" <<TXT
Demonstration users of $home (user name / password / type):
  MANAGER    $p_sadm  SADM
  FRONTDESK  $p_adm  ADM
  SUPER      $p_suadm  SUADM
Bill edit password (bill modify and delete): $p_bill
Sign in as MANAGER for bills, reports, dues collection and bill edit;
SUPER reaches the configuration. The database password is in $keyplace.
TXT
chmod 600 "$home/SIGN-IN.txt"
rm -f "$mark"
