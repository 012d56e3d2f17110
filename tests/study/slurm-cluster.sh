# A private one-node Slurm cluster for tests, built from Debian's slurm-wlm
# and munge. Source this file, then:
#
#   cluster_start FOLDER   # writes FOLDER/slurm.conf, starts munged,
#                          # slurmctld and slurmd, exports SLURM_CONF
#   cluster_stop           # cancels its jobs, stops the daemons by pid
#
# The cluster uses its own ports, its own munge socket and key, and keeps all
# its state, spool, pid and log files under FOLDER, so it runs beside any
# Slurm or munge of the machine without touching them. cluster_start returns
# non-zero with the reason on standard error when it cannot bring the
# cluster up; call cluster_stop from an EXIT trap so that nothing is left
# running, whatever happens.

cluster_folder=""
cluster_pids=()

cluster_fail() {
  echo "slurm cluster: $*" >&2
  return 1
}

# A TCP port that no socket of the machine uses, from a range well above the
# usual services (read from /proc, where ports are in hexadecimal).
cluster_free_port() {
  local port used
  used=$(awk 'FNR > 1 { split($2, a, ":"); print a[2] }' /proc/net/tcp /proc/net/tcp6 2>/dev/null)
  while :; do
    port=$((20000 + RANDOM % 40000))
    grep -qx "$(printf %04X "$port")" <<<"$used" || { echo "$port"; return; }
  done
}

# Pid of a daemon from its pid file, once the daemon has written it.
cluster_wait_pid() {
  local file=$1 name=$2 log=$3 i
  for ((i = 0; i < 100; i++)); do
    if [ -s "$file" ] && kill -0 "$(cat "$file")" 2>/dev/null; then
      cluster_pids+=("$(cat "$file")")
      return 0
    fi
    sleep 0.1
  done
  cluster_fail "$name did not start; its log:" || true
  tail -n 20 "$log" >&2 2>/dev/null
  return 1
}

cluster_start() {
  cluster_folder=$1
  local node conf sock ctld_port slurmd_port i state

  [ "$(id -u)" -eq 0 ] || { cluster_fail "slurmd must run as root (running as $(id -un))"; return 1; }
  for program in munged mungekey slurmctld slurmd sbatch scontrol squeue scancel sinfo runuser; do
    command -v "$program" >/dev/null || { cluster_fail "$program is not installed (Debian packages slurm-wlm, munge)"; return 1; }
  done
  getent passwd munge >/dev/null || { cluster_fail "there is no user munge (Debian package munge)"; return 1; }

  # munged runs as user munge and insists that its folder belongs to it.
  mkdir -p "$cluster_folder"/{munge,state,spool}
  chmod 755 "$cluster_folder"
  runuser -u munge -- test -x "$cluster_folder" \
    || { cluster_fail "user munge cannot reach $cluster_folder (a folder above it is closed)"; return 1; }
  sock=$cluster_folder/munge/munge.socket
  mungekey --create --keyfile="$cluster_folder/munge/munge.key" || { cluster_fail "mungekey could not create a key"; return 1; }
  chown -R munge:munge "$cluster_folder/munge"
  chmod 700 "$cluster_folder/munge"
  runuser -u munge -- munged --force \
    --socket="$sock" --key-file="$cluster_folder/munge/munge.key" \
    --pid-file="$cluster_folder/munge/munged.pid" --log-file="$cluster_folder/munge/munged.log" \
    --seed-file="$cluster_folder/munge/munged.seed" \
    || { cluster_fail "munged did not start:"; tail -n 20 "$cluster_folder/munge/munged.log" >&2 2>/dev/null; return 1; }
  cluster_wait_pid "$cluster_folder/munge/munged.pid" munged "$cluster_folder/munge/munged.log" || return 1

  # The node as slurmd sees it (name, CPUs, memory), so that it is not
  # drained; daemons meet on the loopback address, whatever names resolve to.
  node=$(slurmd -C | head -n 1)
  [[ $node == NodeName=* ]] || { cluster_fail "slurmd -C did not describe this machine: $node"; return 1; }
  ctld_port=$(cluster_free_port)
  slurmd_port=$(cluster_free_port)
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(cluster_free_port); done

  conf=$cluster_folder/slurm.conf
  cat >"$conf" <<CONF
ClusterName=tessalytest
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$sock
CredType=cred/munge
StateSaveLocation=$cluster_folder/state
SlurmdSpoolDir=$cluster_folder/spool
SlurmctldPidFile=$cluster_folder/slurmctld.pid
SlurmdPidFile=$cluster_folder/slurmd.pid
SlurmctldLogFile=$cluster_folder/slurmctld.log
SlurmdLogFile=$cluster_folder/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
MinJobAge=3600
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$conf

  slurmctld -f "$conf" || { cluster_fail "slurmctld did not start:"; tail -n 20 "$cluster_folder/slurmctld.log" >&2 2>/dev/null; return 1; }
  cluster_wait_pid "$cluster_folder/slurmctld.pid" slurmctld "$cluster_folder/slurmctld.log" || return 1
  slurmd -f "$conf" || { cluster_fail "slurmd did not start:"; tail -n 20 "$cluster_folder/slurmd.log" >&2 2>/dev/null; return 1; }
  cluster_wait_pid "$cluster_folder/slurmd.pid" slurmd "$cluster_folder/slurmd.log" || return 1

  for ((i = 0; i < 300; i++)); do
    state=$(sinfo -h -o %T 2>/dev/null | head -n 1)
    [ "$state" = idle ] && return 0
    sleep 0.1
  done
  cluster_fail "the node did not become idle (state: ${state:-none}); slurmctld and slurmd logs:" || true
  tail -n 20 "$cluster_folder/slurmctld.log" "$cluster_folder/slurmd.log" >&2
  return 1
}

cluster_stop() {
  local pid i
  [ -n "$cluster_folder" ] || return 0
  # Jobs first, while slurmd can still end their steps.
  if [ ${#cluster_pids[@]} -ge 3 ]; then
    scancel --full --user="$(id -un)" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
      [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
      sleep 0.1
    done
  fi
  # Daemons in reverse order of starting: slurmd, slurmctld, munged.
  for ((i = ${#cluster_pids[@]} - 1; i >= 0; i--)); do
    pid=${cluster_pids[i]}
    kill "$pid" 2>/dev/null || continue
    for ((t = 0; t < 100; t++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  done
  cluster_pids=()
  cluster_folder=""
}
