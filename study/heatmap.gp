# Heat map of one method's recovery over the grid: per panel (zone, taxa,
# length) the percentage of data sets whose tree equals the model tree at
# every point, the two long branches' length on x and the inner branch's on
# y, both as categories, each square labelled with its value.
# Called with
#   gnuplot -e "data='heatmap.dat'; method='tessaly'; label='Tessaly'; png='tessaly.png'; columns=2" heatmap.gp
# data: lines "method panel x y long inner percent title" (x, y the
#       categories from 1, title in double quotes), a "#" header first.

if (!exists("data") || !exists("method") || !exists("png")) {
    print "usage: gnuplot -e \"data='D'; method='M'; label='L'; png='P.png'\" heatmap.gp"
    exit status 2
}
if (!exists("label")) { label = method }
if (!exists("columns")) { columns = 2 }
set encoding utf8
quoted(s) = "'" . s . "'"
awk(program) = system(sprintf("awk -v m=%s '%s' %s", quoted(method), program, quoted(data)))
npanels = int(awk('$1 == m && $2 > n { n = $2 } END { print n + 0 }'))
if (npanels < 1) { print sprintf("heatmap.gp: no grid point of %s", method); exit status 1 }
nx = int(awk('$1 == m && $3 > n { n = $3 } END { print n }'))
ny = int(awk('$1 == m && $4 > n { n = $4 } END { print n }'))
xtics = awk('$1 == m && !seen[$3]++ { printf "%s\"%s\" %s", (k++ ? ", " : ""), $5, $3 }')
ytics = awk('$1 == m && !seen[$4]++ { printf "%s\"%s\" %s", (k++ ? ", " : ""), $6, $4 }')
array titles[npanels]
do for [k = 1:npanels] {
    titles[k] = awk(sprintf('$1 == m && $2 == %d { split($0, q, "\""); print q[2]; exit }', k))
}

cols = columns > npanels ? npanels : int(columns)
rows = (npanels + cols - 1) / cols
panelw = 300
panelh = 260
titleh = 30
width = cols * panelw
height = rows * panelh + titleh
dpi = 300.0 / 72
set terminal pngcairo size width * dpi, height * dpi noenhanced font "sans,9" fontscale dpi linewidth dpi background rgb "white"
set output png
set multiplot
set label 1 sprintf("%s: recovered (%%)", label) at screen 0.5, 1 - 14.0 / height center font "sans,11"
set palette defined (0 "#F7FBFF", 50 "#6BAED6", 100 "#08306B")
set cbrange [0:100]
unset colorbox
set xrange [0.5:nx + 0.5]
set yrange [0.5:ny + 0.5]
eval "set xtics nomirror out scale 0.5 (" . xtics . ")"
eval "set ytics nomirror out scale 0.5 (" . ytics . ")"
set xlabel "long branches (categories)" offset 0, 0.5
set ylabel "inner branch (categories)" offset 1, 0
set lmargin 8
set rmargin 2
set tmargin 2.5
set bmargin 3.2
set size panelw * 1.0 / width, panelh * 1.0 / height
do for [k = 1:npanels] {
    set origin ((k - 1) % cols) * panelw * 1.0 / width, ((rows - 1 - (k - 1) / cols) * panelh) * 1.0 / height
    set title titles[k] offset 0, -0.5
    # Other methods' and panels' points are left out by an undefined x.
    plot data using (strcol(1) eq method && $2 == k ? $3 : NaN):4:(0.5):(0.5):7 \
             with boxxyerror fillstyle solid 1.0 noborder fillcolor palette notitle, \
         data using 3:4:(strcol(1) eq method && $2 == k && $7 <= 60 ? sprintf("%.0f", $7) : "") \
             with labels textcolor rgb "black" notitle, \
         data using 3:4:(strcol(1) eq method && $2 == k && $7 > 60 ? sprintf("%.0f", $7) : "") \
             with labels textcolor rgb "white" notitle
    unset label 1
}
unset multiplot
unset output
