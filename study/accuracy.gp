# Accuracy figure: percentage of data sets whose tree equals the model tree,
# against the number of sites, one panel per simulated setting and one line
# per method.
# Called with
#   gnuplot -e "data='accuracy.dat'; panels='panels.txt'; columns=4; svg='accuracy.svg'; png='accuracy.png'" accuracy.gp
# data:   lines "panel method sites percent low high" (panel from 1, low and
#         high the 95 % Wilson interval in percent), a "#" header line first,
#         sorted by panel, method, sites;
# panels: one title per line, line k the title of panel k;
# columns: panels per row; svg, png: the two files written.

if (!exists("data") || !exists("panels") || !exists("svg") || !exists("png")) {
    print "usage: gnuplot -e \"data='D'; panels='P'; columns=4; svg='S.svg'; png='S.png'\" accuracy.gp"
    exit status 2
}
if (!exists("columns")) { columns = 4 }
set encoding utf8

# Titles are free text: read them line by line, blank lines included.
quoted(s) = "'" . s . "'"
npanels = int(system("awk 'END { print NR }' " . quoted(panels)))
if (npanels < 1) { print "accuracy.gp: no panel titles in " . panels; exit status 1 }
title(k) = system(sprintf("awk 'NR == %d' %s", k, quoted(panels)))

# Style and label follow the method's name, whatever the file's order.
known = "tessaly nj parsimony ml"
label(m) = m eq "tessaly" ? "Tessaly (quartet puzzling)" : \
           m eq "nj" ? "neighbour joining (dnadist + neighbor)" : \
           m eq "parsimony" ? "parsimony (dnapars)" : \
           m eq "ml" ? "maximum likelihood (FastTree)" : m
# Okabe-Ito colours and a marker shape of its own for each method.
set style line 1 linecolor rgb "#000000" pointtype 7  pointsize 0.9 linewidth 1.5
set style line 2 linecolor rgb "#0072B2" pointtype 5  pointsize 0.8 linewidth 1.5
set style line 3 linecolor rgb "#E69F00" pointtype 9  pointsize 1.0 linewidth 1.5
set style line 4 linecolor rgb "#D55E00" pointtype 13 pointsize 1.0 linewidth 1.5
# Unknown methods cycle through these.
set style line 5 linecolor rgb "#56B4E9" pointtype 11 pointsize 1.0 linewidth 1.5
set style line 6 linecolor rgb "#009E73" pointtype 4  pointsize 0.9 linewidth 1.5
set style line 7 linecolor rgb "#CC79A7" pointtype 3  pointsize 1.0 linewidth 1.5

# One pass over the data: methods, the panels each occurs in, site values.
found = " "
pairs = " "
sites = " "
has(list, w) = strstrt(list, " " . w . " ") > 0
stats data using \
    (has(found, strcol(2)) ? 0 : (found = found . strcol(2) . " "), \
     has(pairs, sprintf("%d:%s", $1, strcol(2))) ? 0 : (pairs = pairs . sprintf("%d:%s ", $1, strcol(2))), \
     has(sites, strcol(3)) ? 0 : (sites = sites . strcol(3) . " "), \
     $3) nooutput
smin = STATS_min
smax = STATS_max
nsites = words(sites)

# Legend order: the known methods first, then the others as they appear.
methods = " "
do for [m in known] { if (has(found, m)) { methods = methods . m . " " } }
do for [m in found] { if (!has(methods, m)) { methods = methods . m . " " } }
nmethods = words(methods)
position(m) = words(substr(methods, 1, strstrt(methods, " " . m . " "))) + 1
nknown = 0
do for [m in known] { if (has(methods, m)) { nknown = nknown + 1 } }
style(m) = m eq "tessaly" ? 1 : m eq "nj" ? 2 : m eq "parsimony" ? 3 : m eq "ml" ? 4 : \
           5 + (position(m) - nknown - 1) % 3

# Methods sit side by side around each site value so that equal results
# stay apart: a fixed factor on a log axis, a fixed step on a linear one.
logx = nsites >= 2 && smax >= 2 * smin
shift(m) = position(m) - (nmethods + 1) / 2.0
factor = 1.05
span = smax > smin ? smax - smin : smax
step = 0.025 * span
xpos(x, m) = logx ? x * factor ** shift(m) : x + step * shift(m)
if (logx) {
    pad = factor ** ((nmethods - 1) / 2.0) * 1.25
    xlow = smin / pad
    xhigh = smax * pad
} else {
    pad = step * (nmethods - 1) / 2.0 + 0.12 * span
    xlow = smin - pad
    xhigh = smax + pad
}
xtics = ""
do for [s in sites] { xtics = xtics . (xtics eq "" ? "" : ", ") . sprintf("\"%s\" %s", s, s) }

# Grid and canvas: about 360x280 px a panel, a strip below for the legend.
cols = columns < 1 ? 1 : (columns > npanels ? npanels : int(columns))
rows = (npanels + cols - 1) / cols
# Panels widen, up to a limit, so that each title fits on one line.
charw = 6.5
array titles[npanels]
titlelen = 0
do for [k = 1:npanels] {
    titles[k] = title(k)
    titlelen = strlen(titles[k]) > titlelen ? strlen(titles[k]) : titlelen
}
panelw = ceil(titlelen * charw + 24)
panelw = panelw < 360 ? 360 : (panelw > 480 ? 480 : panelw)
panelh = 280
width = cols * panelw
longest = 0
do for [m in methods] { longest = strlen(label(m)) > longest ? strlen(label(m)) : longest }
perrow = int((width - 40) / (longest * 7 + 90))
perrow = perrow < 1 ? 1 : (perrow > nmethods ? nmethods : perrow)
keyrows = (nmethods + perrow - 1) / perrow
keyh = keyrows * 20 + 30
height = rows * panelh + keyh

# Longer titles get a smaller font, down to 8 points, and beyond that wrap
# at a space.
fits = int((panelw - 24) / charw)
wrapat = int(fits * 10 / 8)
titlelines = 1
array wrapped[npanels]
array titlefont[npanels]
do for [k = 1:npanels] {
    rest = titles[k]
    titlefont[k] = strlen(rest) <= fits ? 10 : (strlen(rest) >= wrapat ? 8 : 10.0 * fits / strlen(rest))
    out = ""
    nlines = 1
    while (strlen(rest) > wrapat) {
        cut = 0
        do for [i = wrapat + 1:2:-1] { if (cut == 0 && rest[i:i] eq " ") { cut = i } }
        if (cut == 0) { cut = wrapat + 1 }
        out = out . rest[1:cut - 1] . "\n"
        rest = rest[cut + (rest[cut:cut] eq " " ? 1 : 0):*]
        nlines = nlines + 1
    }
    wrapped[k] = out . rest
    titlelines = nlines > titlelines ? nlines : titlelines
}

do for [format in "svg png"] {
    if (format eq "svg") {
        set terminal svg size width, height noenhanced font "sans,10" background rgb "white"
        set output svg
    } else {
        set terminal pngcairo size width, height noenhanced font "sans,10" background rgb "white"
        set output png
    }
    set multiplot

    # Panels. Fixed margins keep the plotting areas aligned; the offset
    # centres a title on its panel rather than on the plotting area.
    set lmargin 8
    set rmargin 2
    set tmargin titlelines + 1.3
    set bmargin 3.5
    set border 3
    set size panelw * 1.0 / width, panelh * 1.0 / height
    set xlabel "sites" offset 0, 0.4
    set ylabel "recovered (%)" offset 1, 0
    if (logx) { set logscale x } else { unset logscale x }
    set xrange [xlow:xhigh]
    set yrange [-4:104]
    eval "set xtics nomirror out scale 0.6 (" . xtics . ")"
    if (nsites > 6) { set xtics rotate by 45 right }
    unset mxtics
    set ytics 0, 20, 100 nomirror out scale 0.6
    unset mytics
    set grid xtics ytics linecolor rgb "#dddddd" linewidth 0.5 dashtype solid
    set bars 0.6
    unset key
    do for [k = 1:npanels] {
        set origin ((k - 1) % cols) * panelw * 1.0 / width, \
                   (keyh + (rows - 1 - (k - 1) / cols) * panelh) * 1.0 / height
        set title wrapped[k] offset -3, 0 font sprintf(",%.1f", titlefont[k])
        inpanel = ""
        do for [m in methods] { if (has(pairs, sprintf("%d:%s", k, m))) { inpanel = inpanel . m . " " } }
        if (inpanel eq "") {
            # A panel without data still shows its axes and title.
            plot -1000 notitle
        } else {
            plot for [m in inpanel] data \
                using (xpos($3, m)):($1 == k && strcol(2) eq m ? $4 : NaN):5:6 \
                with yerrorlines linestyle style(m) notitle
        }
    }

    # The legend: out of every panel, in its own strip below the grid.
    set origin 0, 0
    set size 1, keyh * 1.0 / height
    set margins 0, 0, 0, 0
    unset title
    unset xlabel
    unset ylabel
    unset border
    unset tics
    unset grid
    unset logscale x
    set xrange [0:1]
    set yrange [0:1]
    set key center center horizontal maxcols perrow reverse Left samplen 3 spacing 1.2 width 2 noautotitle
    plot for [m in methods] '+' using (-1):(-1):(-1):(-1) \
        with yerrorlines linestyle style(m) title label(m)

    unset multiplot
    unset output
}
