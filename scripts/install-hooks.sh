#!/usr/bin/env bash
# Installs the repository's git hooks: scripts/install-hooks.sh
# pre-commit: refuses a commit whose staged C++ files are off .clang-format,
# naming them; scripts/format.sh formats the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
cobb_ensure_packages clang-format

hooks=$(git rev-parse --git-path hooks)
mkdir -p "$hooks"
cat >"$hooks/pre-commit" <<'HOOK'
#!/usr/bin/env bash
# Installed by scripts/install-hooks.sh: the staged C++ files must be formatted.
set -euo pipefail
off=()
while IFS= read -r -d '' file; do
    # The staged text, not the work tree's, is what the commit will hold.
    git show ":$file" | clang-format --dry-run -Werror --assume-filename="$file" >/dev/null 2>&1 \
        || off+=("$file")
done < <(git diff --cached --name-only --diff-filter=ACMR -z -- '*.cpp' '*.h')
if [ ${#off[@]} -gt 0 ]; then
    printf '%s\n' "${off[@]}"
    echo "pre-commit: these files are off the format; scripts/format.sh formats them" >&2
    exit 1
fi
HOOK
chmod +x "$hooks/pre-commit"
echo "installed $hooks/pre-commit"
