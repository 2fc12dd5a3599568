#!/usr/bin/env bash
# Signs Windows programs and libraries in place with the certificate scripts/windows-package was
# given (it exports the variables below; the setup's uninstaller is signed through this script
# from inside makensis):
#   sign_pe.sh [--copy-to COPY] FILE...
# PELMORA_SIGN_PFX       the PKCS#12 file
# PELMORA_SIGN_PASSFILE  a file holding its password, or empty for a PKCS#12 without one
# PELMORA_SIGN_TIMESTAMP_URL  optional RFC 3161 time-stamping server
# --copy-to keeps a copy of the (single) signed FILE, as makensis deletes its own afterwards.
set -euo pipefail

copy=
if [ "${1-}" = --copy-to ]; then
  copy=$2
  shift 2
fi

# The password goes by file, never on the command line where ps would show it; osslsigncode
# cannot read an empty one from a file.
if [ -n "${PELMORA_SIGN_PASSFILE-}" ]; then
  pass=(-readpass "$PELMORA_SIGN_PASSFILE")
else
  pass=(-pass "")
fi
timestamp=()
if [ -n "${PELMORA_SIGN_TIMESTAMP_URL-}" ]; then
  timestamp=(-ts "$PELMORA_SIGN_TIMESTAMP_URL")
fi

for f in "$@"; do
  signed=$f.signed
  if ! log=$(osslsigncode sign -pkcs12 "$PELMORA_SIGN_PFX" "${pass[@]}" "${timestamp[@]}" \
      -h sha256 -n Pelmora -in "$f" -out "$signed" 2>&1); then
    rm -f "$signed"
    echo "sign_pe: cannot sign $f:" >&2
    echo "$log" >&2
    exit 1
  fi
  mv -f "$signed" "$f"
  if [ -n "$copy" ]; then cp -f "$f" "$copy"; fi
done
