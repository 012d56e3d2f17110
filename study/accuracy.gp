# Accuracy figure: per panel (a model tree at a depth or length, and a
# family of methods) the percentage of data sets whose tree equals the
# model tree (left) and the mean normalised distance from it (right),
# against the sites or the depth as categories, a line per method.
# Called with
#   gnuplot -e "data='accuracy.dat'; panels='panels.txt'; methods='methods.txt'; columns=3; xlabel='sites'; svg='a.svg'; pdf='a.pdf'; png='a.png'" accuracy.gp
# data:    lines "panel series place x percent low high normalised" (panel
#          from 1, place the x value's category from 1, low and high the
#          95 % Wilson interval in percent), a "#" header line first,
#          sorted by panel, series, place;
# panels:  a line per panel, "title<TAB>1 if any data set was recovered";
# methods: a line per series, "name<TAB>colour<TAB>point type<TAB>label";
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
array recovered[npanels]
do for [k = 1:npanels] {
    titles[k] = field(panels, k, 1)
    recovered[k] = 0 + field(panels, k, 2)
}
array names[nseries]
array labels[nseries]
do for [k = 1:nseries] {
    names[k] = field(methods, k, 1)
    labels[k] = field(methods, k, 4)
    # Each method's colour and marker, the same in every design.
    eval sprintf("set style line %d linecolor rgb '%s' pointtype %s pointsize 0.8 linewidth 1.4", \
                 k, field(methods, k, 2), field(methods, k, 3))
    eval sprintf("set style line %d linecolor rgb '%s' pointtype %s pointsize 0.8 linewidth 1.0", \
                 100 + k, field(methods, k, 2), field(methods, k, 3))
}

# The x axis is categorical: the depths or lengths at places 1, 2, ...,
# each labelled with its value; a design of one length plots as points.
nplaces = int(system(sprintf("awk '!/^#/ && $3 > n { n = $3 } END { print n }' %s", quoted(data))))
xtics = system(sprintf("awk '!/^#/ && !seen[$3]++ { printf \"%%s\\\"%%s\\\" %%s\", (n++ ? \", \" : \"\"), $4, $3 }' %s", quoted(data)))
xlow = 0.5
xhigh = nplaces + 0.5
# Series sit side by side around each place so that equal results stay
# apart.
xpos(x, s) = x + 0.05 * (s - (nseries + 1) / 2.0)
style = nplaces > 1 ? "linespoints" : "points"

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
        if (recovered[k]) {
            plot for [s = 1:nseries] data \
                using (xpos($3, s)):($1 == k && strcol(2) eq names[s] ? $5 : NaN):6:7 with yerrorbars linestyle 100 + s notitle, \
                 for [s = 1:nseries] data \
                using (xpos($3, s)):($1 == k && strcol(2) eq names[s] ? $5 : NaN) with @style linestyle s notitle
        } else {
            # A plot of zeros only says less than a line of text.
            set label 2 "no method recovered the model tree" at screen left + plotw * 0.5 / width, bottom + panelh * 0.5 / height center
            unset border
            unset tics
            unset ylabel
            unset xlabel
            unset grid
            plot NaN notitle
            unset label 2
            set border 3
            set xlabel xlabel offset 0, 0.5
            eval "set xtics nomirror out scale 0.5 (" . xtics . ")"
            set grid xtics ytics linecolor rgb "#dddddd" linewidth 0.5 dashtype solid
        }
        unset label 1
        set origin left + plotw * 1.0 / width, bottom
        set ylabel "normalised distance" offset 1.5, 0
        set yrange [0:1]
        set ytics 0, 0.2, 1 nomirror out scale 0.5
        plot for [s = 1:nseries] data \
            using (xpos($3, s)):($1 == k && strcol(2) eq names[s] ? $8 : NaN) with @style linestyle s notitle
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
    set xrange [0:1]
    set yrange [0:1]
    set key center center horizontal maxcols perrow reverse Left samplen 3 spacing 1.1 width 1 noautotitle
    plot for [s = 1:nseries] '+' using (-1):(-1) with @style linestyle s title labels[s]
    unset multiplot
    unset output
}
