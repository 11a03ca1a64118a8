#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Exits 77 with the reason where the package tests must not or cannot make the package, 0 where
# they can; each of them starts with it. Inside a Debian package build (dh_auto_test runs the
# suite) the tree under test is the one being packaged; a build chroot has only what the build
# needs.
set -euo pipefail
if [ -n "${DEB_RULES_REQUIRES_ROOT:-}" ]; then
    echo "SKIP: inside a Debian package build (dpkg-buildpackage runs this suite): the package is"
    echo "what is being built"
    exit 77
fi
for tool in dpkg-buildpackage dh lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: needs $tool (scripts/setup.sh installs dpkg-dev, debhelper and lintian)"
        exit 77
    fi
done
