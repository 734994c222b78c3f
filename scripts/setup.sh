#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian 12 machine:
# the system libraries (apt) and a virtual environment with the build and
# test tools (pip), then builds and installs the package into it.
# Idempotent: a second run only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

apt_packages=(build-essential cmake ninja-build pkg-config python3-dev
              libre2-dev nlohmann-json3-dev libicu-dev liberfa-dev libgtest-dev libbenchmark-dev)
# The HTML view's browser test renders the sample page in headless Chromium;
# the CJK fonts make its screenshot show Chinese text.
apt_packages+=(chromium fonts-noto-cjk)
missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

python="${PYTHON:-python3}"
if [ ! -x .venv/bin/python ]; then
  "$python" -m venv .venv
fi
.venv/bin/python -m pip install -q --upgrade pip
.venv/bin/python -m pip install -q "scikit-build-core>=0.10" "pybind11>=2.12" pytest
# The tests of the optional parts: the Dask extra on a LocalCluster, and
# mypy's stubtest checking the stubs against the built modules.
.venv/bin/python -m pip install -q "dask[dataframe,distributed]>=2023.1" "pandas>=1.5" "mypy>=1.8"
# The command-line tool's Parquet output (the parquet extra).
.venv/bin/python -m pip install -q "pyarrow>=12"
# --no-build-isolation keeps the build directory (build/<wheel tag>) valid
# between runs, so a rebuild compiles only what changed.
.venv/bin/python -m pip install -q --no-build-isolation .
