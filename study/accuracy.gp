# Percentage of consensus trees that recover the model tree, against the
# sequence length, one line per model tree. Called with
#   gnuplot -e "data='FILE'; output='FILE.svg'" accuracy.gp
# where data has a header line "length T1 T2 ..." and then one line per
# length with the percentage of each model tree.
set terminal svg size 720,480 dynamic enhanced font "sans,12"
set output output
set title "Model trees recovered by tessaly"
set xlabel "sequence length (sites)"
set ylabel "consensus trees equal to the model tree (%)"
set logscale x
set autoscale xfix
set offsets graph 0.05, graph 0.05, 0, 0
set yrange [-3:103]
set key outside right title "model tree"
set grid
# noenhanced: a tree's name is its title as written, "_" no subscript.
plot for [i=2:*] data using 1:i:xtic(1) with linespoints linewidth 2 pointtype i-1 title columnheader(i) noenhanced
