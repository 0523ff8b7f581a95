// Loads a hex image with $readmemh, as a memory model in a simulation would, and prints
// every address and its byte, one pair per line, for comparison with the image.
// Build: iverilog -g2005 -P rom_check.N=<address lines> -DIMAGE='"BASE.HEX"' -o sim rom_check.v
module rom_check;
  parameter N = 4;
  reg [7:0] memory [0:(1 << N) - 1];
  integer address;
  initial begin
    $readmemh(`IMAGE, memory);
    for (address = 0; address < (1 << N); address = address + 1)
      $display("%0d %02h", address, memory[address]);
    $finish;
  end
endmodule
