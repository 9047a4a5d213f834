#!/usr/bin/env bash
# The programs reach the system only through platform/: no file under
# schedule/ or linefall/ includes the POSIX headers of files and processes or
# calls their functions itself. Prints each offending line and fails.
# Usage: no_system_calls.sh SOURCE-DIR
set -uo pipefail
cd "${1:?usage: no_system_calls.sh SOURCE-DIR}" || exit 2

headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|fnmatch|spawn|sys/(stat|types|wait))\.h>'
calls='open|openat|creat|stat|lstat|fstat|fstatat|access|faccessat|pread|pwrite|fork|vfork|'
calls+='execl|execlp|execle|execv|execvp|execvpe|execve|posix_spawn|posix_spawnp|system|popen|'
calls+='waitpid|unlink|mkdir|rmdir|opendir|readdir|chdir'
# Names a Qt class also gives its members ("close()" of a window): only their
# global form counts.
global='close|read|write|kill|pipe|dup|dup2|rename'
# A call: the name as a word not reached through an object ("x.open()",
# "p->stat()") nor through a namespace other than std or the global one.
call="(^|[^.>:_[:alnum:]]|(^|[^_[:alnum:]])(std)?::)($calls)[[:space:]]*\\("
global_call="(^|[^_[:alnum:]])::($global)[[:space:]]*\\("

found=$(grep -rnE --include='*.cpp' --include='*.h' -e "$headers" -e "$call" -e "$global_call" schedule linefall |
  grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|\*)')
if [ -n "$found" ]; then
  echo "System calls belong in platform/; found under schedule/ or linefall/:"
  echo "$found"
  exit 1
fi
echo "no system calls under schedule/ or linefall/"
