#!/usr/bin/env bash
# scripts/windows-package with a throw-away self-signed certificate: the programs and the
# component of the stage, the uninstaller and the setup program carry its signature, the build's
# own files stay as they were, the password shows nowhere and leaves no file. Without a
# certificate the script says it builds unsigned and still makes the setup; a certificate that
# cannot be used stops it. The distribution folder is made of small PE files compiled here, so
# no Windows build is needed. Exit 77 (skipped) without MinGW-w64, NSIS, osslsigncode or openssl.
#   signing_test.sh PACKAGE_SCRIPT
set -uo pipefail

package=$1
for tool in x86_64-w64-mingw32-gcc makensis osslsigncode openssl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The distribution folder: the program, a tool, the component, and a Qt-like library that is
# not ours.
dist=$work/dist
mkdir -p "$dist/platforms"
printf 'int main(void) { return 0; }\n' >"$work/main.c"
printf '__declspec(dllexport) int f(void) { return 1; }\n' >"$work/lib.c"
x86_64-w64-mingw32-gcc -o "$dist/Pelmora.exe" "$work/main.c"
x86_64-w64-mingw32-gcc -o "$dist/quorvel-decode.exe" "$work/main.c"
x86_64-w64-mingw32-gcc -shared -o "$dist/quorvel.dll" "$work/lib.c"
x86_64-w64-mingw32-gcc -shared -o "$dist/Qt6Core.dll" "$work/lib.c"
x86_64-w64-mingw32-gcc -shared -o "$dist/platforms/qwindows.dll" "$work/lib.c"

# A literal dollar sign and quotes: the password must reach osslsigncode unchanged.
# shellcheck disable=SC2016
password='pass word "with" $quotes'
cert=$work/cert.pem
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$cert" -days 2 \
  -subj "/CN=Pelmora Test School" -addext keyUsage=digitalSignature \
  -addext extendedKeyUsage=codeSigning >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$cert" -out "$work/signing.p12" \
  -passout fd:3 3< <(printf '%s' "$password")
openssl pkcs12 -export -inkey "$work/key.pem" -in "$cert" -out "$work/open.p12" -passout pass:
# Another certificate: a file it signed must not pass as signed by the first.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/other-key.pem" -out "$work/other.pem" \
  -days 2 -subj "/CN=Someone Else" >/dev/null 2>&1

signed_by() { # CERT FILE
  osslsigncode verify -CAfile "$1" -in "$2" >"$work/verify.log" 2>&1
}
expect_signed() { # WHAT FILE...
  local what=$1 f
  shift
  for f in "$@"; do
    if [ ! -f "$f" ]; then
      fail "$what: $f was not made"
    elif ! signed_by "$cert" "$f"; then
      fail "$what: $f does not carry the test certificate's signature"
      cat "$work/verify.log"
    elif signed_by "$work/other.pem" "$f"; then
      fail "$what: $f passes as signed by another certificate"
    fi
  done
}
expect_unsigned() { # WHAT FILE...
  local what=$1 f
  shift
  for f in "$@"; do
    if signed_by "$cert" "$f"; then fail "$what: $f is signed"; fi
  done
}
package_run() { # OUT_DIR: runs the script, its output in OUT_DIR.log
  mkdir -p "$1"
  "$package" "$dist" "$1" >"$1.log" 2>&1
}

# Signed, with a password.
out=$work/signed
if ! PELMORA_SIGN_PFX=$work/signing.p12 PELMORA_SIGN_PASSWORD=$password package_run "$out"; then
  fail "signed build failed"
  cat "$out.log"
else
  setup=$(tail -n 1 "$out.log")
  expect_signed "signed build" "$out/setup/stage/Pelmora.exe" "$out/setup/stage/quorvel.dll" \
    "$out/setup/stage/quorvel-decode.exe" "$out/setup/uninstall.exe" "$setup"
  expect_unsigned "third-party library" "$out/setup/stage/Qt6Core.dll"
  expect_unsigned "the build's own file" "$dist/Pelmora.exe" "$dist/quorvel.dll"
  if grep -qF "$password" "$out.log"; then fail "the password shows in the output"; fi
  if grep -qi "unsigned" "$out.log"; then fail "signed build says it builds unsigned"; fi
fi
if [ -n "$(ls -A "$TMPDIR")" ]; then
  fail "files left in the temporary folder: $(ls -A "$TMPDIR")"
fi

# Signed, with a certificate that has no password.
out=$work/open
if ! PELMORA_SIGN_PFX=$work/open.p12 PELMORA_SIGN_PASSWORD='' package_run "$out"; then
  fail "signed build without a password failed"
  cat "$out.log"
else
  expect_signed "no password" "$out/setup/stage/Pelmora.exe" "$out/setup/uninstall.exe" \
    "$(tail -n 1 "$out.log")"
fi

# No certificate: unsigned, said plainly, and the setup is still made.
out=$work/unsigned
if ! (unset PELMORA_SIGN_PFX PELMORA_SIGN_PASSWORD && package_run "$out"); then
  fail "unsigned build failed"
  cat "$out.log"
else
  if ! grep -q "building unsigned files" "$out.log"; then
    fail "unsigned build does not say so"
    cat "$out.log"
  fi
  setup=$(tail -n 1 "$out.log")
  if [ ! -f "$setup" ]; then fail "unsigned build made no setup program"; fi
  expect_unsigned "unsigned build" "$setup" "$out/setup/stage/Pelmora.exe"
fi

# A certificate that cannot be used stops the build rather than making it unsigned.
out=$work/wrong-password
if PELMORA_SIGN_PFX=$work/signing.p12 PELMORA_SIGN_PASSWORD=wrong package_run "$out"; then
  fail "a wrong password did not stop the build"
fi
if compgen -G "$out/Pelmora-Setup-*.exe" >/dev/null; then fail "a wrong password made a setup"; fi
out=$work/missing
if PELMORA_SIGN_PFX=$work/none.p12 package_run "$out"; then
  fail "a missing certificate did not stop the build"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all signed as expected"
