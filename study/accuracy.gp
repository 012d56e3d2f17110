# Accuracy figure: per panel (a model tree, or a tree at one depth) the
# percentage of data sets whose tree equals the model tree (left) and the
# mean normalised distance from it (right), against the sites or the depth,
# a line per series (a method, or a method at one length).
# Called with
#   gnuplot -e "data='accuracy.dat'; panels='panels.txt'; methods='methods.txt'; columns=3; xlabel='sites'; svg='a.svg'; pdf='a.pdf'; png='a.png'" accuracy.gp
# data:    lines "panel series x percent low high normalised" (panel from 1,
#          low and high the 95 % Wilson interval in percent), a "#" header
#          line first, sorted by panel, series, x;
# panels:  one title per line, line k the title of panel k;
# methods: a line per series, "name<TAB>colour<TAB>dash<TAB>label";
# columns: panels per row; svg, pdf, png: the files written (the PNG at
#          300 dpi).

if (!exists("data") || !exists("panels") || !exists("methods") || !exists("svg") || !exists("pdf") || !exists("png")) {
    print "usage: gnuplot -e \"data='D'; panels='P'; methods='M'; columns=3; svg='S.svg'; pdf='S.pdf'; png='S.png'\" accuracy.gp"
    exit status 2
}
if (!exists("columns")) { columns = 3 }
if (!exists("xlabel")) { xlabel = "sites" }
set encoding utf8

# Titles and labels are free text: read them line by line.
quoted(s) = "'" . s . "'"
npanels = int(system("awk 'END { print NR }' " . quoted(panels)))
nseries = int(system("awk 'END { print NR }' " . quoted(methods)))
if (npanels < 1 || nseries < 1) { print "accuracy.gp: no panels or no series"; exit status 1 }
field(file, k, f) = system(sprintf("awk -F '\t' 'NR == %d { print $%d }' %s", k, f, quoted(file)))
array titles[npanels]
do for [k = 1:npanels] { titles[k] = system(sprintf("awk 'NR == %d' %s", k, quoted(panels))) }
array names[nseries]
array colours[nseries]
array dashes[nseries]
array labels[nseries]
do for [k = 1:nseries] {
    names[k] = field(methods, k, 1)
    colours[k] = 0 + field(methods, k, 2)
    dashes[k] = 0 + field(methods, k, 3)
    labels[k] = field(methods, k, 4)
}

# Okabe-Ito colours and a marker of its own for each method, in the order
# of the settings.
array rgb[8] = ["#000000", "#0072B2", "#E69F00", "#D55E00", "#009E73", "#CC79A7", "#56B4E9", "#F0E442"]
array marker[8] = [7, 5, 9, 13, 11, 4, 3, 6]
do for [k = 1:nseries] {
    c = (colours[k] - 1) % 8 + 1
    eval sprintf("set style line %d linecolor rgb '%s' pointtype %d pointsize 0.7 linewidth 1.4 dashtype %d", \
                 k, rgb[c], marker[c], dashes[k])
    # Its error bars, solid whatever the line's dash.
    eval sprintf("set style line %d linecolor rgb '%s' pointtype %d pointsize 0.7 linewidth 1.0", \
                 100 + k, rgb[c], marker[c])
}

stats data using 3 nooutput
xmin = STATS_min
xmax = STATS_max
logx = xmax >= 2 * xmin
if (logx) { xlow = xmin / 1.25; xhigh = xmax * 1.25 } else { pad = xmax > xmin ? 0.1 * (xmax - xmin) : 0.5; xlow = xmin - pad; xhigh = xmax + pad }
xvalues = system(sprintf("awk '!/^#/ && !seen[$3]++ { printf \"%%s \", $3 }' %s", quoted(data)))
# Series sit side by side around each x value so that equal results stay
# apart: a fixed factor on a log axis, a fixed step on a linear one.
shift(s) = s - (nseries + 1) / 2.0
step = 0.012 * (xmax > xmin ? xmax - xmin : xmax)
xpos(x, s) = logx ? x * 1.02 ** shift(s) : x + step * shift(s)
if (logx) { xlow = xlow / 1.02 ** (nseries / 2.0); xhigh = xhigh * 1.02 ** (nseries / 2.0) }
xtics = ""
do for [x in xvalues] { xtics = xtics . (xtics eq "" ? "" : ", ") . sprintf("\"%s\" %s", x, x) }

# A panel is two plots side by side, 260 x 230 points each, its title above
# them; the legend in a strip below the grid.
cols = columns < 1 ? 1 : (columns > npanels ? npanels : int(columns))
rows = (npanels + cols - 1) / cols
plotw = 260
panelw = 2 * plotw
panelh = 250
width = cols * panelw
longest = 0
do for [k = 1:nseries] { longest = strlen(labels[k]) > longest ? strlen(labels[k]) : longest }
perrow = int(width / (longest * 8 + 50))
perrow = perrow < 1 ? 1 : (perrow > nseries ? nseries : perrow)
keyh = ((nseries + perrow - 1) / perrow) * 15 + 24
height = rows * panelh + keyh

do for [format in "svg pdf png"] {
    if (format eq "svg") {
        set terminal svg size width, height noenhanced font "sans,9" background rgb "white"
        set output svg
    }
    if (format eq "pdf") {
        set terminal pdfcairo size width / 72.0, height / 72.0 noenhanced font "sans,9"
        set output pdf
    }
    if (format eq "png") {
        # 300 dpi: the picture's points are 1/72 inch.
        dpi = 300.0 / 72
        set terminal pngcairo size width * dpi, height * dpi noenhanced font "sans,9" fontscale dpi linewidth dpi pointscale dpi background rgb "white"
        set output png
    }
    set multiplot
    set lmargin 7
    set rmargin 1.5
    set tmargin 2.8
    set bmargin 3.2
    set border 3
    set size plotw * 1.0 / width, panelh * 1.0 / height
    set xlabel xlabel offset 0, 0.5
    if (logx) { set logscale x } else { unset logscale x }
    set xrange [xlow:xhigh]
    eval "set xtics nomirror out scale 0.5 (" . xtics . ")"
    unset mxtics
    set grid xtics ytics linecolor rgb "#dddddd" linewidth 0.5 dashtype solid
    set bars 0.5
    unset key
    do for [k = 1:npanels] {
        left = ((k - 1) % cols) * panelw * 1.0 / width
        bottom = (keyh + (rows - 1 - (k - 1) / cols) * panelh) * 1.0 / height
        set label 1 titles[k] at screen left + panelw * 0.5 / width, bottom + (panelh - 8.0) / height center
        set origin left, bottom
        set ylabel "recovered (%)" offset 1.5, 0
        set yrange [-4:104]
        set ytics 0, 20, 100 nomirror out scale 0.5
        plot for [s = 1:nseries] data \
            using (xpos($3, s)):($1 == k && strcol(2) eq names[s] ? $4 : NaN):5:6 with yerrorbars linestyle 100 + s notitle, \
             for [s = 1:nseries] data \
            using (xpos($3, s)):($1 == k && strcol(2) eq names[s] ? $4 : NaN) with linespoints linestyle s notitle
        unset label 1
        set origin left + plotw * 1.0 / width, bottom
        set ylabel "normalised distance" offset 1.5, 0
        set yrange [0:*]
        set ytics autofreq nomirror out scale 0.5
        plot for [s = 1:nseries] data \
            using (xpos($3, s)):($1 == k && strcol(2) eq names[s] ? $7 : NaN) with linespoints linestyle s notitle
    }

    # The legend, in its own strip below the grid.
    set origin 0, 0
    set size 1, keyh * 1.0 / height
    set margins 0, 0, 0, 0
    unset xlabel
    unset ylabel
    unset border
    unset tics
    unset grid
    unset logscale x
    set xrange [0:1]
    set yrange [0:1]
    set key center center horizontal maxcols perrow reverse Left samplen 3 spacing 1.1 width 1 noautotitle
    plot for [s = 1:nseries] '+' using (-1):(-1) with linespoints linestyle s title labels[s]
    unset multiplot
    unset output
}
